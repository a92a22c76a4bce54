// SPDX-License-Identifier: GPL-3.0-or-later
// The image archive: the container of character files (.ycd) and of the tile
// file (.ymd). Pictures are palette-coded bit streams; see docs/file-formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/fault.h"

namespace marupeko {

inline constexpr std::size_t kHeaderBytes = 46;
inline constexpr std::size_t kHeaderNameOffset = 16;
inline constexpr std::size_t kNameField = 30;
inline constexpr std::size_t kTableOffset = 58;
inline constexpr std::size_t kEntryBytes = 42;
inline constexpr std::size_t kPaletteBlockBytes = 116;
inline constexpr int kPaletteColours = 28;
inline constexpr std::int32_t kMaxImages = 150;
inline constexpr std::uint32_t kMaskWhite = 0xFFFFFFu;  // 0xRRGGBB, transparent in kind-0 images

enum ImageKind : std::int32_t { kMaskedImage = 0, kPlainImage = 1 };

struct ImageSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Which sizes the lists that receive an archive's images can hold.
// Whether a reader keeps an archive's pixels. A program that shows no
// picture (the simulator) has every code and palette block checked as the
// game has them, so it refuses the same files, and keeps no pixel.
enum class Pixels { Kept, Checked };

struct ArchiveLayout {
  std::optional<ImageSize> masked;  // nothing: any size up to kMaxSide
  std::optional<ImageSize> plain;   // nothing: the archive may hold no kind-1 image
  bool anySize = false;             // true: both kinds, any size up to kMaxSide
  // A character file: its sheet counts among the file's regions.
  bool sheet = false;
  Pixels pixels = Pixels::Kept;

  static constexpr std::int32_t kMaxSide = 2048;
  // All the images of an archive together; far more than any list holds.
  static constexpr std::uint64_t kMaxTotalPixels = 32u * 1024 * 1024;
  static ArchiveLayout Character() { return {ImageSize{50, 60}, ImageSize{100, 135}, false, true}; }
  static ArchiveLayout Tiles() { return {ImageSize{80, 150}, std::nullopt, false, false}; }
  // `sheet`: read as a character file, whose sheet is one of its regions.
  static ArchiveLayout AnySize(bool sheet = false) {
    return {std::nullopt, std::nullopt, true, sheet};
  }
};

struct ArchiveHeader {
  std::array<std::uint8_t, kHeaderBytes> raw{};  // as read; zero-filled past a short file
  std::int32_t reserved0 = 0;
  std::int32_t mustBeZero = 0;
  std::int32_t mustBeOne = 0;
  std::int32_t reserved12 = 0;
  std::string name;  // UTF-8
  bool nameTerminated = true;
};

struct ArchiveImage {
  std::string name;  // UTF-8
  bool nameTerminated = true;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t kind = 0;
  // Position in the list of its kind (kinds 0 and 1), -1 for skipped kinds.
  std::int32_t listPosition = -1;
  // Row-major 0xFFRRGGBB pixels for kinds 0 and 1; empty for every other kind,
  // and for every image when read with Pixels::Checked.
  std::vector<std::uint32_t> pixels;
};

enum class ArchiveStatus {
  Ok,
  HeaderRefused,  // the two check words are wrong
  Malformed,      // cannot be read as intended: refused as a whole
};

struct ArchiveReadResult {
  ArchiveStatus status = ArchiveStatus::Malformed;
  std::string problem;        // what is wrong, in a character maker's words; empty when Ok
  Fault fault = Fault::None;  // the same, as the player is told
  ArchiveHeader header;       // whatever the header said, also for a refused file
  std::int32_t codeStart = 0;
  std::int32_t sheetOffset = 0;
  std::vector<ArchiveImage> images;  // every table entry in table order; empty unless Ok
  // Where the decoding ended, once Ok: the palette blocks lie in
  // [tableEnd, paletteEnd), the codes the images used in [codeStart, codeEnd).
  std::size_t tableEnd = 0;
  std::size_t paletteEnd = 0;
  std::size_t codeEnd = 0;

  bool ok() const { return status == ArchiveStatus::Ok; }
};

// The loading bar's position out of `count`, the number of table entries.
using EntryProgress = std::function<void(int position, int count)>;

// Parses and decodes a whole archive held in memory. Nothing is handed out
// unless the whole file reads as intended: also refused, with RegionProblem's
// words, is a file whose regions (the character's sheet among them when the
// layout has one and it reads) overlap or leave bytes between them. `onEntry` is called with
// position 0 once the table has been read (also for an archive of no images, and for one refused
// for what its table says), then with position i + 1 before entry i is decoded: the loading bar
// fills once per archive.
ArchiveReadResult ReadImageArchive(ByteView file, const ArchiveLayout& layout,
                                   const EntryProgress& onEntry = {});

// A stretch of the file that reading an archive used: [begin, end).
struct ArchiveRegion {
  const char* what;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The regions a read archive used, in this order: the header, the image
// table, the palette blocks, the pixel codes and, given its length, the
// character sheet. Empty regions are left out.
std::vector<ArchiveRegion> ArchiveRegions(const ArchiveReadResult& archive,
                                          std::optional<std::size_t> sheetBytes = std::nullopt);

// "A (bytes a to b) and B (bytes c to d) overlap" for the first two regions
// that share a byte; empty when none do. Such a file reads, but not as its
// maker meant: an image count grown without moving the rest turns palette
// blocks into table entries and pixel codes into palette blocks.
std::string RegionOverlap(const std::vector<ArchiveRegion>& regions);

// RegionOverlap, or else the first bytes between two regions that nothing
// reads ("bytes a to b, before X, are read by nothing ..."); empty when the
// regions lie back to back. Bytes after the last region are allowed. The
// fault is RegionsOverlap or RegionsApart; None when empty.
struct RegionVerdict {
  std::string problem;
  Fault fault = Fault::None;
};
RegionVerdict RegionProblem(std::vector<ArchiveRegion> regions);

// The message the game shows for an archive it refuses.
std::string RefusalMessage(const std::string& fileName);

// Turns a decoded kind-0 image into premultiplied ARGB where pure white is
// fully transparent, ready to be drawn with alpha.
void ApplyWhiteMask(std::vector<std::uint32_t>& pixels);

}  // namespace marupeko
