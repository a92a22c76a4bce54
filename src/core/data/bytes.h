// SPDX-License-Identifier: GPL-3.0-or-later
// Bounded little-endian access to file images held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace marupeko {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Reads at explicit offsets; every read checks the bounds and reports failure
// instead of touching memory outside the buffer.
class ByteReader {
 public:
  explicit ByteReader(ByteView data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  std::optional<std::int32_t> I32(std::size_t offset) const;
  // The field's bytes, or nothing when it does not fit in the buffer.
  std::optional<ByteView> Field(std::size_t offset, std::size_t length) const;

 private:
  ByteView data_;
};

// Text of a fixed-width field up to its first NUL; a field without a NUL is
// taken whole. `terminated` tells which of the two happened.
ByteView FieldUpToNul(ByteView field, bool* terminated = nullptr);

class ByteWriter {
 public:
  void I32(std::int32_t value);
  void Raw(ByteView bytes);
  // Writes `text` into a field of `width` bytes, NUL-padded. The caller has
  // checked that text.size() < width.
  void FixedField(ByteView text, std::size_t width);
  std::size_t size() const { return bytes_.size(); }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

inline ByteView AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace marupeko
