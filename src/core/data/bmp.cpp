// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/bmp.h"

namespace marupeko {

BmpImage ReadBmp(ByteView file) {
  BmpImage img;
  ByteReader in(file);
  // Every failure returns the status and reason with no pixels, even if they were already sized.
  auto fail = [&](BmpStatus status, const char* why) {
    img.status = status;
    img.problem = why;
    img.pixels.clear();
    return img;
  };
  // 54 bytes are the 14-byte file header plus the 40-byte info header; that check keeps every
  // fixed read below at offset 30 or lower inside the file.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M')
    return fail(BmpStatus::Malformed, "not a BMP file");
  const std::int32_t dataOffset = *in.I32(10), infoSize = *in.I32(14);
  const std::int32_t width = *in.I32(18), rawHeight = *in.I32(22);
  // The 32-bit word at offset 26 holds the plane count in its low half and the bits per pixel in
  // its high half.
  const auto planesAndBits = std::uint32_t(*in.I32(26));
  const int bits = int(planesAndBits >> 16);
  const std::int32_t compression = *in.I32(30);
  if (infoSize < 40 || compression != 0 || (bits != 24 && bits != 32))
    return fail(BmpStatus::Unsupported, "not an uncompressed 24- or 32-bit BMP");
  constexpr std::int32_t kMaxSide = 16384;
  // A negative height means the rows are stored top first; zero is refused.
  if (width < 1 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide ||
      rawHeight > kMaxSide)
    return fail(BmpStatus::Malformed, "the picture's size is out of range");
  const bool bottomUp = rawHeight > 0;
  const std::int32_t height = bottomUp ? rawHeight : -rawHeight;
  const std::size_t bytesPerPixel = std::size_t(bits) / 8;
  // Rows are padded to 4 bytes; for example, 3 pixels at 24 bits take 9 bytes, which pad to 12.
  const std::size_t stride = (std::size_t(width) * bytesPerPixel + 3) & ~std::size_t(3);
  if (dataOffset < 0 || !in.Has(std::size_t(dataOffset), stride * std::size_t(height)))
    return fail(BmpStatus::Malformed, "the file ends before its pixels do");
  img.width = width;
  img.height = height;
  img.pixels.resize(std::size_t(width) * std::size_t(height));
  for (std::int32_t y = 0; y < height; ++y) {
    // In a bottom-up file the top row is stored last; for example, with height 4, output row 0
    // reads file row 3.
    const std::size_t row = std::size_t(bottomUp ? height - 1 - y : y);
    const std::uint8_t* src = file.data() + std::size_t(dataOffset) + row * stride;
    std::uint32_t* dst = img.pixels.data() + std::size_t(y) * std::size_t(width);
    for (std::int32_t x = 0; x < width; ++x, src += bytesPerPixel)
      dst[x] = 0xFF000000u | std::uint32_t(src[2]) << 16 | std::uint32_t(src[1]) << 8 | src[0];
  }
  img.status = BmpStatus::Ok;
  return img;
}

}  // namespace marupeko
