// SPDX-License-Identifier: GPL-3.0-or-later
// What the race asks of a screen. The main window draws it; tests and the
// simulator use a recording or a do-nothing screen. Pictures are named by
// their index in the lists they were loaded into, so the screen needs no role
// table. Players are given by index: 0 for player 1, 1 for player 2.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/race/geometry.h"
#include "core/race/race_state.h"
#include "core/race/view_window.h"

namespace marupeko {

class RaceScreen {
 public:
  virtual ~RaceScreen() = default;

  // A screen that shows nothing at all (the simulator's): the race then
  // leaves out what it works out only to draw it, the state stays the same.
  bool ShowsNothing() const { return showsNothing_; }

  // The board strip: tile image `images[i]` of the tile list at (80 i, 0).
  virtual void DrawTiles(const std::array<std::int32_t, kStripTiles>& images) = 0;
  // Puts the player's saved background back onto the strip at `at`.
  virtual void RestoreBackground(int player, const Rect& at) = 0;
  // Keeps the strip's pixels under `at` as the player's background.
  virtual void SaveBackground(int player, const Rect& at) = 0;
  // Sprite `image` of the player's sprite list, its top-left at `at`; white
  // is transparent.
  virtual void DrawSprite(int player, std::int32_t image, Point at) = 0;
  // Shows the strip on the board view, moved right by `quarter` quarter
  // squares from tile 1.
  virtual void RedrawView(std::int32_t quarter) = 0;

  virtual void ShowLabels(int player, const PlayerLabels& shown) = 0;
  // The message log, newest line first.
  virtual void ShowLog(const std::vector<std::string>& lines) = 0;
  // Portrait `image` of the player's portrait list, drawn over the portrait.
  virtual void ShowPortrait(int player, std::int32_t image) = 0;

  // The race's result over the board view: it stays, repaints included,
  // until ClearResult.
  virtual void ShowResult(const RaceResultView& result) = 0;
  virtual void ClearResult() = 0;

 protected:
  RaceScreen() = default;
  explicit RaceScreen(bool showsNothing) : showsNothing_(showsNothing) {}

 private:
  bool showsNothing_ = false;
};

}  // namespace marupeko
