// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/view_window.h"

#include <algorithm>

namespace marupeko {

bool ShiftView(ViewWindow& v, int n, std::int32_t squareCount) {
  // The last tile stays before the board's last square: with 20 squares, last may reach 18 at
  // most.
  if (v.first + n >= 0 && v.last + n < squareCount - 1) {
    v.first += n;
    v.last += n;
    return true;
  }
  return false;
}

bool ScrollView(ViewWindow& v, int n, std::int32_t squareCount) {
  if (n < 0) {
    // Example: quarter 1 and n = -2 give -1, so the window shifts back one square and the quarter
    // becomes 3.
    v.quarter += n;
    if (v.quarter >= 0) return false;
    if (v.first > 0 && ShiftView(v, -1, squareCount)) {
      v.quarter += 4;
      return true;
    }
    v.quarter -= n;  // at the board's start: take the step back
    return false;
  }
  if (n > 0) {
    if (v.last >= squareCount - 1) return false;
    v.quarter += n;
    if (v.quarter <= 3) return false;
    if (ShiftView(v, +1, squareCount)) {
      v.quarter -= 4;
      return true;
    }
    v.quarter = 3;  // the window cannot move on: stop at the end of the board
  }
  return false;
}

std::int32_t ReachableTarget(std::int32_t target, std::int32_t squareCount) {
  // With 20 squares the last first square is 20 - 1 - 8 = 11; a board shorter than the strip
  // allows only 0.
  const std::int32_t lastFirst = std::max(squareCount - 1 - kStripTiles, 0);
  return std::clamp(target, 0, lastFirst);
}

bool CameraStep(ViewWindow& v, std::int32_t target, std::int32_t squareCount) {
  target = ReachableTarget(target, squareCount);
  if (v.first < target)
    ScrollView(v, +2, squareCount);
  else if (v.first > target)
    ScrollView(v, -2, squareCount);
  else if (v.quarter != 0)
    ScrollView(v, -std::min(v.quarter, 2), squareCount);
  return v.first == target && v.quarter == 0;
}

}  // namespace marupeko
