// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/bytes.h"

#include <algorithm>

namespace marupeko {

// Assembles the four bytes lowest first, so the bytes 78 56 34 12 give 0x12345678, and FF FF FF FF
// becomes -1 through the cast. Nothing is returned when fewer than four bytes remain from
// `offset`.
std::optional<std::int32_t> ByteReader::I32(std::size_t offset) const {
  if (!Has(offset, 4)) return std::nullopt;
  const std::uint32_t v = std::uint32_t(data_[offset]) | std::uint32_t(data_[offset + 1]) << 8 |
                          std::uint32_t(data_[offset + 2]) << 16 |
                          std::uint32_t(data_[offset + 3]) << 24;
  return static_cast<std::int32_t>(v);
}

std::optional<ByteView> ByteReader::Field(std::size_t offset, std::size_t length) const {
  if (!Has(offset, length)) return std::nullopt;
  return data_.subspan(offset, length);
}

// For the field "ab\0cd" this returns "ab" with terminated true; for "abcd" it returns all four
// bytes with terminated false. An empty field gives an empty view with terminated false.
ByteView FieldUpToNul(ByteView field, bool* terminated) {
  const auto nul = std::find(field.begin(), field.end(), std::uint8_t{0});
  if (terminated) *terminated = nul != field.end();
  return field.first(static_cast<std::size_t>(nul - field.begin()));
}

void ByteWriter::I32(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  // Writes the lowest byte first, as ByteReader::I32 reads it; -1 is written as FF FF FF FF.
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(std::uint8_t(v >> shift));
}

void ByteWriter::Raw(ByteView bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// The field is always exactly `width` bytes: three bytes of text into a 150-byte field are
// followed by 147 zeros.
void ByteWriter::FixedField(ByteView text, std::size_t width) {
  const std::size_t n = std::min(text.size(), width);
  bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  bytes_.insert(bytes_.end(), width - n, std::uint8_t{0});
}

}  // namespace marupeko
