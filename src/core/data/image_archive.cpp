// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/image_archive.h"

#include <algorithm>
#include <cstring>

#include "core/data/character_sheet.h"
#include "core/data/cp932.h"
#include "core/data/words.h"

namespace marupeko {
namespace {

// A pixel code is two prefix bits p1 p2 and a run of k one-bits (k = 0..6)
// ended by a zero-bit, except that a run of six ends without one. The palette
// index is 4k + p. Looking at the next eight bits (zero-padded) is always
// enough to know a code; this table gives its index and length for each byte.
struct CodeInfo {
  std::uint8_t index;
  std::uint8_t length;
};

constexpr std::array<CodeInfo, 256> MakeCodeTable() {
  std::array<CodeInfo, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int run = 0;
    while (run < 6 && (b & (0x20 >> run))) ++run;
    const int length = run < 6 ? 3 + run : 8;
    table[b] = CodeInfo{std::uint8_t(4 * run + (b >> 6)), std::uint8_t(length)};
  }
  return table;
}
constexpr auto kCodeTable = MakeCodeTable();

std::uint32_t FileColourToPixel(std::uint32_t bgr) {
  // 0x00BBGGRR in the file, 0xFFRRGGBB in memory.
  return 0xFF000000u | (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

// The decoding state lives for one archive: codes and palette counts run on
// from one image into the next.
class PixelDecoder {
 public:
  PixelDecoder(ByteView file, std::size_t codeStart, std::size_t paletteStart)
      : file_(file), codePos_(codeStart), paletteOffset_(paletteStart) {}

  // Decodes width x height pixels into `out`, or with kKeep false only walks
  // their codes and palette blocks, as strictly. False when the file ends
  // before the codes or palette blocks that the image needs.
  template <bool kKeep>
  bool DecodeImage(std::size_t pixelCount, std::uint32_t* out) {
    std::size_t i = 0;
    std::uint32_t unkept = 0;
    while (i < pixelCount) {
      if (pixelsLeft_ == 0) {
        if (!DecodeFirstPixelOfBlock(kKeep ? out[i] : unkept)) return false;
        ++i;
        continue;
      }
      // Inside a block no palette can change: decode a run without checks. A
      // negative count never runs out.
      const std::size_t run =
          pixelsLeft_ > 0 ? std::min(pixelCount - i, std::size_t(pixelsLeft_)) : pixelCount - i;
      const std::size_t end = i + run;
      while (i < end) {
        Refill();
        if (bitCount_ >= 56) {
          // Seven codes of at most eight bits each fit in what was loaded.
          for (std::size_t stop = std::min(end, i + 7); i < stop; ++i) {
            const CodeInfo code = kCodeTable[bits_ >> 56];
            bits_ <<= code.length;
            bitCount_ -= code.length;
            if constexpr (kKeep) out[i] = palette_[code.index];
          }
          continue;
        }
        // Near the end of the file: check every code.
        const CodeInfo code = kCodeTable[bits_ >> 56];
        if (code.length > bitCount_) return Fail("the pixel codes end before the last image does");
        bits_ <<= code.length;
        bitCount_ -= code.length;
        if constexpr (kKeep) out[i] = palette_[code.index];
        ++i;
      }
      // Wrap rather than overflow a negative count.
      pixelsLeft_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(pixelsLeft_) -
                                              static_cast<std::uint32_t>(run));
    }
    return true;
  }

  const std::string& problem() const { return problem_; }
  std::size_t paletteEnd() const { return paletteOffset_; }
  // The first byte after the last code used.
  std::size_t codeEnd(std::size_t codeStart) const {
    const std::size_t usedBits = (codePos_ - codeStart) * 8 - std::size_t(bitCount_);
    return codeStart + (usedBits + 7) / 8;
  }

 private:
  // A pixel whose palette block has run out. The palette is checked before
  // every bit of a code, so a block whose count is 0 is replaced before the
  // next bit: it serves no pixel.
  bool DecodeFirstPixelOfBlock(std::uint32_t& out) {
    if (bitCount_ < 8) Refill();
    const CodeInfo code = kCodeTable[bits_ >> 56];
    if (code.length > bitCount_) return Fail("the pixel codes end before the last image does");
    for (int bit = 0; bit < code.length; ++bit)
      if (pixelsLeft_ == 0 && !FetchBlock()) return false;
    bits_ <<= code.length;
    bitCount_ -= code.length;
    out = palette_[code.index];
    pixelsLeft_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(pixelsLeft_) - 1u);
    return true;
  }

  void Refill() {
    if (file_.size() - codePos_ >= 8) {
      std::uint64_t v = 0;
      for (int k = 0; k < 8; ++k) v = v << 8 | file_[codePos_ + std::size_t(k)];
      const int bytes = (63 - bitCount_) >> 3;
      const int filled = bitCount_ + 8 * bytes;
      bits_ |= (v >> bitCount_) & (~std::uint64_t{0} << (64 - filled));
      codePos_ += std::size_t(bytes);
      bitCount_ = filled;
      return;
    }
    while (bitCount_ <= 56 && codePos_ < file_.size()) {
      bits_ |= std::uint64_t(file_[codePos_++]) << (56 - bitCount_);
      bitCount_ += 8;
    }
  }

  bool FetchBlock() {
    if (paletteOffset_ > file_.size() || file_.size() - paletteOffset_ < kPaletteBlockBytes)
      return Fail("the file ends before the palette blocks that its images need");
    ByteReader r(file_);
    pixelsLeft_ = *r.I32(paletteOffset_);
    for (int c = 0; c < kPaletteColours; ++c)
      palette_[c] =
          FileColourToPixel(static_cast<std::uint32_t>(*r.I32(paletteOffset_ + 4 + 4 * c)));
    paletteOffset_ += kPaletteBlockBytes;
    return true;
  }

  bool Fail(const char* why) {
    problem_ = why;
    return false;
  }

  ByteView file_;
  std::size_t codePos_;
  std::uint64_t bits_ = 0;  // next bits of the code stream, most significant first
  int bitCount_ = 0;
  std::size_t paletteOffset_;
  std::int32_t pixelsLeft_ = 0;
  std::array<std::uint32_t, kPaletteColours> palette_{};
  std::string problem_;
};

std::string SizeText(std::int32_t w, std::int32_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

ArchiveReadResult Refuse(ArchiveReadResult r, ArchiveStatus status, Fault fault,
                         std::string problem) {
  r.status = status;
  r.fault = fault;
  r.problem = std::move(problem);
  r.images.clear();
  return r;
}

// Checks an entry's size against the list it goes to; empty when it fits.
std::string SizeProblem(const ArchiveImage& e, const ArchiveLayout& layout) {
  if (e.width < 1 || e.height < 1)
    return "has the size " + SizeText(e.width, e.height) + "; both sides must be at least 1";
  if (layout.anySize) {
    if (e.width > ArchiveLayout::kMaxSide || e.height > ArchiveLayout::kMaxSide)
      return "has the size " + SizeText(e.width, e.height) + "; at most " +
             std::to_string(ArchiveLayout::kMaxSide) + " pixels a side are read";
    return {};
  }
  const std::optional<ImageSize>& cell = e.kind == kMaskedImage ? layout.masked : layout.plain;
  if (!cell) return "is of kind 1 (a portrait), but this file holds sprites or tiles only";
  if (ImageSize{e.width, e.height} != *cell)
    return "is " + SizeText(e.width, e.height) + " pixels; its list holds " +
           SizeText(cell->width, cell->height);
  return {};
}

}  // namespace

ArchiveReadResult ReadImageArchive(ByteView file, const ArchiveLayout& layout,
                                   const EntryProgress& onEntry) {
  ArchiveReadResult r;
  ByteReader in(file);
  // An empty file may have no bytes at all to copy from.
  if (!file.empty())
    std::memcpy(r.header.raw.data(), file.data(), std::min(file.size(), kHeaderBytes));
  if (file.size() < kHeaderBytes)
    return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::CutShort,
                  "the file is " + std::to_string(file.size()) + " bytes, shorter than the " +
                      std::to_string(kHeaderBytes) + "-byte header");
  r.header.reserved0 = *in.I32(0);
  r.header.mustBeZero = *in.I32(4);
  r.header.mustBeOne = *in.I32(8);
  r.header.reserved12 = *in.I32(12);
  r.header.name =
      Cp932ToUtf8(FieldUpToNul(*in.Field(kHeaderNameOffset, kNameField), &r.header.nameTerminated));
  if (r.header.mustBeZero != 0 || r.header.mustBeOne != 1)
    return Refuse(std::move(r), ArchiveStatus::HeaderRefused, Fault::WrongHeader,
                  "the header's check words are " + std::to_string(r.header.mustBeZero) + " and " +
                      std::to_string(r.header.mustBeOne) + " instead of 0 and 1");

  const auto codeStart = in.I32(46), sheetOffset = in.I32(50), count = in.I32(54);
  if (!count)
    return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::CutShort,
                  "the file ends inside the header");
  r.codeStart = *codeStart;
  r.sheetOffset = *sheetOffset;
  if (*count < 0 || *count > kMaxImages)
    return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::TooManyImages,
                  "the image count is " + std::to_string(*count) + "; an archive holds 0 to " +
                      std::to_string(kMaxImages) + " images");
  const auto n = static_cast<std::size_t>(*count);
  if (!in.Has(kTableOffset, kEntryBytes * n))
    return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::CutShort,
                  "the file ends inside the image table of " + std::to_string(n) + " entries");

  // Read the whole table, then check it, before decoding anything.
  r.images.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = kTableOffset + kEntryBytes * i;
    ArchiveImage& e = r.images[i];
    e.name = Cp932ToUtf8(FieldUpToNul(*in.Field(at, kNameField), &e.nameTerminated));
    e.width = *in.I32(at + 30);
    e.height = *in.I32(at + 34);
    e.kind = *in.I32(at + 38);
  }
  if (onEntry) onEntry(0, static_cast<int>(n));  // the bar's range: one step per entry

  std::int32_t perKind[2] = {0, 0};
  std::uint64_t totalPixels = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ArchiveImage& e = r.images[i];
    if (e.kind != kMaskedImage && e.kind != kPlainImage) continue;  // skipped: no codes
    if (std::string why = SizeProblem(e, layout); !why.empty())
      return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::WrongImageSize,
                    "image " + std::to_string(i) + " \"" + e.name + "\" " + why);
    e.listPosition = perKind[e.kind]++;
    totalPixels += std::uint64_t(e.width) * std::uint64_t(e.height);
  }

  if (totalPixels > 0) {
    if (totalPixels > ArchiveLayout::kMaxTotalPixels)
      return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::ImagesTooLarge,
                    "the images hold " + std::to_string(totalPixels) + " pixels; at most " +
                        std::to_string(ArchiveLayout::kMaxTotalPixels) + " are read");
    // Every pixel takes at least three bits of code: refuse a file too short
    // for its images before allocating anything for them.
    if (r.codeStart < 0 || std::size_t(r.codeStart) >= file.size() ||
        totalPixels * 3 > (file.size() - std::size_t(r.codeStart)) * 8)
      return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::CutShort,
                    "the pixel codes (from offset " + std::to_string(r.codeStart) +
                        ") cannot hold the " + std::to_string(totalPixels) +
                        " pixels of the images");
  }

  const std::size_t codeFrom = std::size_t(std::max(r.codeStart, 0));
  PixelDecoder decoder(file, codeFrom, kTableOffset + kEntryBytes * n);
  for (std::size_t i = 0; i < n; ++i) {
    if (onEntry) onEntry(static_cast<int>(i + 1), static_cast<int>(n));
    ArchiveImage& e = r.images[i];
    if (e.listPosition < 0) continue;
    const std::size_t pixelCount = std::size_t(e.width) * std::size_t(e.height);
    bool decoded;
    if (layout.pixels == Pixels::Kept) {
      e.pixels.resize(pixelCount);
      decoded = decoder.DecodeImage<true>(pixelCount, e.pixels.data());
    } else {
      decoded = decoder.DecodeImage<false>(pixelCount, nullptr);
    }
    if (!decoded)
      return Refuse(std::move(r), ArchiveStatus::Malformed, Fault::CutShort,
                    "image " + std::to_string(i) + " \"" + e.name + "\": " + decoder.problem());
  }
  r.tableEnd = kTableOffset + kEntryBytes * n;
  r.paletteEnd = decoder.paletteEnd();
  r.codeEnd = totalPixels > 0 ? decoder.codeEnd(codeFrom) : codeFrom;
  // The palette blocks follow the table; the codes and the sheet may lie
  // anywhere after them, but not among them, and with nothing between: an
  // image count grown without moving the rest swallows or shifts palette
  // blocks, and the file decodes into garbage. A sheet that does not read is
  // left out here; the character's reader refuses it for that.
  std::optional<std::size_t> sheetBytes;
  if (layout.sheet)
    if (const Result<CharacterSheet> sheet = ReadCharacterSheet(file); sheet.ok())
      sheetBytes = SheetBytes(*sheet);
  if (RegionVerdict v = RegionProblem(ArchiveRegions(r, sheetBytes)); v.fault != Fault::None)
    return Refuse(std::move(r), ArchiveStatus::Malformed, v.fault, std::move(v.problem));
  r.status = ArchiveStatus::Ok;
  return r;
}

std::vector<ArchiveRegion> ArchiveRegions(const ArchiveReadResult& archive,
                                          std::optional<std::size_t> sheetBytes) {
  std::vector<ArchiveRegion> regions = {
      {"the header", 0, kTableOffset},
      {"the image table", kTableOffset, archive.tableEnd},
      {"the palette blocks", archive.tableEnd, archive.paletteEnd},
      {"the pixel codes", std::size_t(std::max(archive.codeStart, 0)), archive.codeEnd},
  };
  if (sheetBytes) {
    const std::size_t at = std::size_t(std::max(archive.sheetOffset, 0));
    regions.push_back({"the character sheet", at, at + *sheetBytes});
  }
  std::erase_if(regions, [](const ArchiveRegion& r) { return r.begin >= r.end; });
  return regions;
}

std::string RegionOverlap(const std::vector<ArchiveRegion>& regions) {
  auto bytes = [](const ArchiveRegion& r) {
    return std::string(r.what) + " (bytes " + std::to_string(r.begin) + " to " +
           std::to_string(r.end - 1) + ")";
  };
  for (std::size_t a = 0; a < regions.size(); ++a)
    for (std::size_t b = a + 1; b < regions.size(); ++b) {
      const ArchiveRegion &x = regions[a], &y = regions[b];
      if (x.begin < y.end && y.begin < x.end) return bytes(x) + " and " + bytes(y) + " overlap";
    }
  return {};
}

RegionVerdict RegionProblem(std::vector<ArchiveRegion> regions) {
  if (std::string overlap = RegionOverlap(regions); !overlap.empty())
    return {std::move(overlap), Fault::RegionsOverlap};
  std::sort(regions.begin(), regions.end(),
            [](const ArchiveRegion& x, const ArchiveRegion& y) { return x.begin < y.begin; });
  std::size_t reached = 0;
  for (const ArchiveRegion& r : regions) {
    if (r.begin > reached)
      return {"bytes " + std::to_string(reached) + " to " + std::to_string(r.begin - 1) +
                  ", before " + r.what +
                  ", are read by nothing: the regions do not add up (an image count changed "
                  "without moving the rest?)",
              Fault::RegionsApart};
    reached = r.end;
  }
  return {};
}

std::string RefusalMessage(const std::string& fileName) {
  return TextWith(Word::Refused, "file", fileName);
}

void ApplyWhiteMask(std::vector<std::uint32_t>& pixels) {
  for (auto& p : pixels)
    if ((p & 0xFFFFFFu) == kMaskWhite) p = 0;  // transparent, premultiplied
}

}  // namespace marupeko
