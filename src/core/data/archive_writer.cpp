// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/archive_writer.h"

#include <algorithm>
#include <unordered_map>

#include "core/data/cp932.h"
#include "core/data/image_archive.h"

namespace marupeko {
namespace {

// Packs codes MSB first, eight bits to a byte; Finish pads a partial last byte with zero bits at
// its low end.
class BitWriter {
 public:
  void Put(std::uint32_t code, int length) {  // code in the low `length` bits, MSB first
    for (int i = length - 1; i >= 0; --i) {
      // Example: after the bits 1, 0, 1, acc_ is 0b101 and used_ is 3.
      acc_ = std::uint8_t(acc_ << 1 | (code >> i & 1u));
      if (++used_ == 8) Flush();
    }
  }
  Bytes Finish() {
    if (used_ > 0) {
      // With 3 bits used, a shift of 5 puts them at the top: 0b101 becomes 0b10100000.
      acc_ = std::uint8_t(acc_ << (8 - used_));
      Flush();
    }
    return std::move(bytes_);
  }

 private:
  void Flush() {
    bytes_.push_back(acc_);
    acc_ = 0;
    used_ = 0;
  }
  Bytes bytes_;
  std::uint8_t acc_ = 0;
  int used_ = 0;
};

// The code of palette index 4k + p: p in two bits, k ones, then a zero unless k is 6.
void PutCode(BitWriter& out, int index) {
  const int k = index / 4, p = index % 4;
  const std::uint32_t ones = (1u << k) - 1u;
  if (k < 6)
    out.Put(std::uint32_t(p) << (k + 1) | ones << 1, 3 + k);
  else
    out.Put(std::uint32_t(p) << 6 | ones, 8);
}

// One palette block: a run of consecutive stream pixels and its own colour table, where indexOf
// maps each colour back to its position.
struct Block {
  std::size_t first = 0;  // index into the pixel stream
  std::size_t count = 0;
  std::vector<std::uint32_t> colours;  // by index: most frequent first
  std::unordered_map<std::uint32_t, int> indexOf;
};

}  // namespace

Result<Bytes> WriteImageArchive(const ArchiveSource& source) {
  if (source.images.size() > std::size_t(kMaxImages))
    return Fail("an archive holds at most " + std::to_string(kMaxImages) + " images, not " +
                std::to_string(source.images.size()));
  const auto headerName = EncodeField(source.name, kNameField, "the name");
  if (!headerName.ok()) return Fail(headerName.problem);

  // The pixel stream in decoding order: kinds 0 and 1, in table order.
  std::vector<std::uint32_t> stream;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < source.images.size(); ++i) {
    const auto& img = source.images[i];
    std::string label = "image " + std::to_string(i) + " \"" + img.name + "\"";
    auto name = EncodeField(img.name, kNameField, label + " name");
    if (!name.ok()) return Fail(name.problem);
    names.push_back(*std::move(name));
    // An entry of another kind keeps its name and table row but adds no pixels, so its size is not
    // checked.
    if (img.kind != kMaskedImage && img.kind != kPlainImage) continue;
    if (img.width < 1 || img.height < 1) return Fail(label + " must be at least 1 x 1 pixels");
    if (img.pixels.size() != std::size_t(img.width) * std::size_t(img.height))
      return Fail(label + " has " + std::to_string(img.pixels.size()) + " pixels, not " +
                  std::to_string(img.width) + " x " + std::to_string(img.height));
    // The top byte is dropped, so two pixels that differ only in alpha count as one colour.
    for (auto p : img.pixels) stream.push_back(p & 0xFFFFFFu);
  }

  // Split the stream into runs of at most 28 distinct colours.
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < stream.size();) {
    Block b;
    b.first = i;
    std::unordered_map<std::uint32_t, std::size_t> freq;
    while (i < stream.size()) {
      auto it = freq.find(stream[i]);
      if (it == freq.end()) {
        // The pixel with the 29th distinct colour is not consumed; i stays on it, and it opens the
        // next block. Because freq starts empty, each block holds at least one pixel.
        if (freq.size() == std::size_t(kPaletteColours)) break;
        freq.emplace(stream[i], 1);
      } else {
        ++it->second;
      }
      ++i;
    }
    b.count = i - b.first;
    std::vector<std::pair<std::uint32_t, std::size_t>> byFreq(freq.begin(), freq.end());
    std::sort(byFreq.begin(), byFreq.end(), [](const auto& a, const auto& c) {
      // Equal counts are ordered by colour value, so the same source always gives the same bytes.
      return a.second != c.second ? a.second > c.second : a.first < c.first;  // stable bytes
    });
    for (auto& [colour, n] : byFreq) {
      b.indexOf.emplace(colour, int(b.colours.size()));
      b.colours.push_back(colour);
    }
    blocks.push_back(std::move(b));
  }

  BitWriter codes;
  for (const Block& b : blocks)
    for (std::size_t i = b.first; i < b.first + b.count; ++i)
      PutCode(codes, b.indexOf.at(stream[i]));
  const Bytes codeBytes = codes.Finish();

  // Layout: the header, one table entry per image, then the palette blocks, the codes and the
  // sheet. The header records where the codes and the sheet begin.
  const std::size_t blocksStart = kTableOffset + kEntryBytes * source.images.size();
  const std::size_t codeStart = blocksStart + kPaletteBlockBytes * blocks.size();
  const std::size_t sheetOffset = codeStart + codeBytes.size();
  // The offsets are written as 32-bit signed values.
  if (sheetOffset + source.sheet.size() > std::size_t(INT32_MAX))
    return Fail("the archive is too large");

  ByteWriter w;
  w.I32(source.reserved0);
  w.I32(0);  // must be zero
  w.I32(1);  // must be one
  w.I32(source.reserved12);
  w.FixedField(AsBytes(*headerName), kNameField);
  w.I32(std::int32_t(codeStart));
  w.I32(std::int32_t(sheetOffset));
  w.I32(std::int32_t(source.images.size()));
  for (std::size_t i = 0; i < source.images.size(); ++i) {
    const auto& img = source.images[i];
    w.FixedField(AsBytes(names[i]), kNameField);
    w.I32(img.width);
    w.I32(img.height);
    w.I32(img.kind);
  }
  for (const Block& b : blocks) {
    w.I32(std::int32_t(b.count));
    for (int c = 0; c < kPaletteColours; ++c) {
      // Slots beyond the block's colours are written as 0.
      const std::uint32_t rgb = c < int(b.colours.size()) ? b.colours[c] : 0;
      // Red and blue change places: 0x123456 is written as 0x563412.
      w.I32(std::int32_t((rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu)));
    }
  }
  w.Raw(codeBytes);
  w.Raw(source.sheet);
  return w.Take();
}

}  // namespace marupeko
