// SPDX-License-Identifier: GPL-3.0-or-later
// The board strip as the race moves it: which tiles it holds, where each
// sprite stands, and the order of a frame (take the sprites off, move, save
// both backgrounds, draw both sprites, show). The pixels are the screen's.
#pragma once

#include "race/player_record.h"
#include "race/session.h"

namespace marupeko {

class BoardView {
 public:
  explicit BoardView(Session& session) : session_(session) {}

  // Tiles for squares viewFirst to viewFirst + 7, over whatever the strip held.
  void DrawTiles();
  // Sets `visible` and, when the player's square is in the window, `x`.
  bool PlaceSprite(PlayerRecord& player);
  // The player of `index`'s background, kept and put back.
  void SaveBackground(int index);
  void RestoreBackground(int index);
  // The player of `index`'s frame at its (x, y).
  void DrawSprite(int index);
  void ShiftView(int n);
  void ScrollView(int n);
  void RedrawView();

 private:
  Session& session_;
};

}  // namespace marupeko
