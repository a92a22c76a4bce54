// SPDX-License-Identifier: GPL-3.0-or-later
// --report FILE.png: the balance figures as one picture, drawn with Qt. The
// race lengths, the win shares with their margins, and the board's own strip
// of squares with a bar under each square coloured by how often it was
// landed on. This header holds no Qt, so that the simulator's own files need
// none.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/image_archive.h"
#include "core/data/result.h"
#include "core/data/roles.h"

namespace marupeko::sim {

struct BalanceFigures;

// Whether a picture can be written at `path`, asked before any race is
// played: a name ending in .png, in a folder that exists and takes a new
// file, and not a folder itself. The problem names the path.
Result<> CheckReportPath(const std::string& path);

// Makes the application object text drawing needs, off screen unless
// QT_QPA_PLATFORM says otherwise; once.
void EnsurePictureApplication();

// Draws the picture of `figures`, the squares with the board's tiles as the
// game shows them (`roles`, from the tile archive `tiles`), and writes it
// as PNG through the data library's writer.
Result<> WriteReport(const std::string& path, const BalanceFigures& figures,
                     const ArchiveReadResult& tiles, const TileRoleTable& roles);

// Where things are on the picture. Squares go twenty to a row, each tile
// drawn at half size with its landing bar under it.
namespace report {
inline constexpr int kMargin = 20;
inline constexpr int kColumns = 20;
inline constexpr int kCellWidth = 40;
inline constexpr int kTileHeight = 75;
inline constexpr int kBarHeight = 12;
inline constexpr int kRowHeight = kTileHeight + kBarHeight + 14;
inline constexpr int kStripTop = kMargin + 30 + 240 + 24;
inline constexpr int kWidth = 2 * kMargin + kColumns * kCellWidth;
// Under the board, two lines for each character: its verdict and its numbers.
inline constexpr int kWhyHeight = 5 * 16 + 8;
inline constexpr int Height(int squares) {
  return kStripTop + (squares + kColumns - 1) / kColumns * kRowHeight + 30 + kWhyHeight + kMargin;
}
// The middle of square `square`'s landing bar.
inline constexpr int BarX(int square) {
  return kMargin + square % kColumns * kCellWidth + kCellWidth / 2;
}
inline constexpr int BarY(int square) {
  return kStripTop + square / kColumns * kRowHeight + kTileHeight + kBarHeight / 2;
}
// The bar of a square never landed on, and the two ends of the scale from
// the fewest landings to the most (0xRRGGBB).
inline constexpr std::uint32_t kNeverLanded = 0xc8c8c8;
inline constexpr std::uint32_t kFewest = 0xffeb96;
inline constexpr std::uint32_t kMost = 0xbe0000;
}  // namespace report

}  // namespace marupeko::sim
