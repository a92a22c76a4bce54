// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/data/bmp.h"

namespace marupeko {
namespace {

// A BMP of `w` x `h` with `bits` per pixel; pixel (x, y) has blue x, green y, red 7.
Bytes MakeBmp(std::int32_t w, std::int32_t h, int bits, bool topDown = false,
              std::int32_t compression = 0) {
  // Rows are padded to a multiple of four bytes: 3 pixels at 24 bits are 9 bytes, and (9 + 3) & ~3
  // gives a stride of 12; at 32 bits the 12 bytes are already aligned.
  const std::size_t stride = (std::size_t(w) * std::size_t(bits / 8) + 3) & ~std::size_t(3);
  ByteWriter out;
  out.Raw(AsBytes(std::string("BM")));
  // The 14-byte file header plus the 40-byte info header give 54, so a 3 x 2 picture at 24 bits is
  // 54 + 12 * 2 = 78 bytes.
  out.I32(std::int32_t(54 + stride * std::size_t(h)));
  out.I32(0);
  out.I32(54);
  out.I32(40);
  out.I32(w);
  out.I32(topDown ? -h : h);
  // One 32-bit write fills the two 16-bit header fields: one plane in the low half and the bit
  // count in the high half.
  out.I32(1 | bits << 16);
  out.I32(compression);
  // The five remaining info-header fields (image size, the two resolutions and the two colour
  // counts) are left zero.
  for (int i = 0; i < 5; ++i) out.I32(0);
  for (std::int32_t row = 0; row < h; ++row) {
    // A bottom-up file stores the last picture row first, so file row 0 holds y = h - 1.
    const std::int32_t y = topDown ? row : h - 1 - row;
    Bytes line;
    for (std::int32_t x = 0; x < w; ++x) {
      // Bytes go blue, green, red, which the reader must turn into 0xFF07yyxx: pixel (2, 1) reads
      // as 0xFF070102.
      line.push_back(std::uint8_t(x));
      line.push_back(std::uint8_t(y));
      line.push_back(7);
      if (bits == 32) line.push_back(0);
    }
    line.resize(stride, 0);
    out.Raw(line);
  }
  return out.Take();
}

TEST(Bmp, ReadsUncompressedPicturesTopRowFirst) {
  struct Case {
    const char* what;
    Bytes file;
  };
  for (const Case& c :
       {Case{"24-bit bottom-up with row padding", MakeBmp(3, 2, 24)},
        Case{"24-bit top-down", MakeBmp(3, 2, 24, true)}, Case{"32-bit", MakeBmp(3, 2, 32)}}) {
    SCOPED_TRACE(c.what);
    const BmpImage img = ReadBmp(c.file);
    ASSERT_EQ(img.status, BmpStatus::Ok) << img.problem;
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(img.pixels[std::size_t(y * 3 + x)],
                  0xFF070000u | std::uint32_t(y) << 8 | std::uint32_t(x));
  }
}

TEST(Bmp, OtherKindsAreLeftToQtsReaderAndBrokenOnesRefused) {
  EXPECT_EQ(ReadBmp(MakeBmp(2, 2, 8)).status, BmpStatus::Unsupported);
  // Compression 1 is RLE.
  EXPECT_EQ(ReadBmp(MakeBmp(2, 2, 24, false, 1)).status, BmpStatus::Unsupported);  // RLE
  Bytes cut = MakeBmp(4, 4, 24);
  // Dropping the final padding byte makes the file one byte short of its last row, which must be
  // refused rather than read partly.
  cut.resize(cut.size() - 1);
  EXPECT_EQ(ReadBmp(cut).status, BmpStatus::Malformed);
  EXPECT_EQ(ReadBmp(Bytes(10, 'B')).status, BmpStatus::Malformed);
  Bytes huge = MakeBmp(1, 1, 24);
  // The width sits at offset 18, after the 14-byte file header and the 4-byte header size.
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
  EXPECT_EQ(ReadBmp(huge).status, BmpStatus::Malformed);
}

}  // namespace
}  // namespace marupeko
