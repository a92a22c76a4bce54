// SPDX-License-Identifier: GPL-3.0-or-later
// --report FILE.png: the balance figures as one picture, drawn with Qt. The
// race lengths, the win shares with their margins, and the board's own strip
// of squares with a bar under each square coloured by how often it was
// landed on. This header holds no Qt, so that the simulator's own files need
// none.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/result.h"

namespace marupeko::sim {

struct ReportFigures;

// Draws the picture `figures` name ("balance" or "league") and writes it at
// `path` as PNG through the data library's writer. A kind of picture it
// does not know, or figures it cannot draw, are its problem.
Result<> DrawPicture(const std::string& path, const ReportFigures& figures);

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
