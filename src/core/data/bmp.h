// SPDX-License-Identifier: GPL-3.0-or-later
// A fast reader for the common kinds of BMP picture: uncompressed 24- and
// 32-bit pictures. Other kinds are left to Qt's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/bytes.h"

namespace marupeko {

enum class BmpStatus { Ok, Unsupported, Malformed };

struct BmpImage {
  BmpStatus status = BmpStatus::Malformed;
  std::string problem;
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, top row first
  bool ok() const { return status == BmpStatus::Ok; }
};

BmpImage ReadBmp(ByteView file);

}  // namespace marupeko
