// SPDX-License-Identifier: GPL-3.0-or-later
// The view window over the board: which squares the board strip holds and
// how far the shown part is moved by quarter squares.
#pragma once

#include <cstdint>

namespace marupeko {

inline constexpr int kSquarePixels = 80;
inline constexpr int kQuarterPixels = 20;
inline constexpr int kStripTiles = 8;

struct ViewWindow {
  std::int32_t first = 0;    // square shown in tile 0
  std::int32_t last = 8;     // first + 7 during a race
  std::int32_t quarter = 0;  // 0..3
  friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};

// Moves the window by n whole squares if it stays on the board (the last
// tile never shows the board's last square). True when it moved: the tiles
// must then be drawn anew.
bool ShiftView(ViewWindow& view, int n, std::int32_t squareCount);

// Moves the shown part by n quarter squares, carrying into ShiftView. The
// quarter stays within 0..3 and the window on the board: at the start of the
// board a backward step is taken back; at its end a forward step stops at
// quarter 3. True when the tiles must be drawn anew.
bool ScrollView(ViewWindow& view, int n, std::int32_t squareCount);

// The left edge of a sprite on the strip, or -1 when its square is outside
// the window.
inline std::int32_t SpriteLeft(std::int32_t square, std::int32_t quarter, const ViewWindow& view) {
  if (square < view.first || square > view.last) return -1;
  return (square - view.first) * kSquarePixels + quarter * kQuarterPixels + 15;
}

// The square the camera can bring to tile 0 nearest to `target`: the view
// stays on the board.
std::int32_t ReachableTarget(std::int32_t target, std::int32_t squareCount);

// One tick of the camera pan towards `target`, two quarter squares a tick.
// A pan always ends on a whole square: an odd quarter is brought down to 0.
// True when the camera has arrived (the window is at the target, quarter 0).
bool CameraStep(ViewWindow& view, std::int32_t target, std::int32_t squareCount);

}  // namespace marupeko
