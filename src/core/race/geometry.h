// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel positions and rectangles, counted from the top-left corner.
#pragma once

#include <cstdint>

namespace marupeko {

struct Point {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Left, top, right, bottom; right and bottom exclusive.
struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace marupeko
