// SPDX-License-Identifier: GPL-3.0-or-later
// The board strip as the race moves it: which tiles it holds, where each
// sprite stands, and the order of a frame (take the sprites off, move, save
// both backgrounds, draw both sprites, show). The pixels are the screen's.
#pragma once

#include "core/race/player_record.h"
#include "core/race/session.h"

namespace marupeko {

class BoardView {
 public:
  // The screen is built before the game, and so is whether it shows anything.
  explicit BoardView(Session& session)
      : session_(session), shown_(!session.Screen().ShowsNothing()) {}

  // Tiles for squares viewFirst to viewFirst + 7, over whatever the strip held.
  void DrawTiles();
  // Sets `visible` and, when the player's square is in the window, `x`.
  bool PlaceSprite(PlayerRecord& player) {
    const std::int32_t left = SpriteLeft(player.square, player.quarter, session_.State().view);
    player.visible = left >= 0;
    if (player.visible) player.x = left;
    return player.visible;
  }
  // The player of `index`'s background, kept and put back.
  void SaveBackground(int index) {
    PlayerRecord& p = session_.State().players[std::size_t(index)];
    p.backDst = Rect{p.x, p.y, p.x + kSpriteWidth, p.y + kSpriteHeight};
    if (Shown()) session_.Screen().SaveBackground(index, p.backDst);
  }
  void RestoreBackground(int index) {
    if (Shown())
      session_.Screen().RestoreBackground(index,
                                          session_.State().players[std::size_t(index)].backDst);
  }
  // The player of `index`'s frame at its (x, y).
  void DrawSprite(int index) {
    if (Shown()) DrawSpriteShown(index);
  }
  void ShiftView(int n);
  void ScrollView(int n);
  void RedrawView() {
    if (Shown()) session_.Screen().RedrawView(session_.State().view.quarter);
  }
  // Whether the screen shows anything: where it shows nothing, the sprites
  // are neither placed nor drawn, and only the view's window moves.
  bool Shown() const { return shown_; }

 private:
  void DrawSpriteShown(int index);

  Session& session_;
  const bool shown_;
};

}  // namespace marupeko
