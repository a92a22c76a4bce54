// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/board_view.h"

namespace marupeko {

// Maps each of the kStripTiles squares from view.first through its kind to an image role, then
// hands the whole strip to the screen in one call; where nothing is shown it returns before
// reading the state.
void BoardView::DrawTiles() {
  if (!Shown()) return;
  const RaceState& s = session_.State();
  std::array<std::int32_t, kStripTiles> images;
  // Boards are refused unless the view stays on them; SquareAt guards the read.
  for (int i = 0; i < kStripTiles; ++i)
    images[std::size_t(i)] = s.tileRoles[std::size_t(SquareAt(s, s.view.first + i).kind)];
  session_.Screen().DrawTiles(images);
}

void BoardView::DrawSpriteShown(int i) {
  if (!IsPlayer(i)) return;
  const RaceState& s = session_.State();
  const PlayerRecord& p = s.players[std::size_t(i)];
  const RoleTable& roles = s.roles[std::size_t(i)];
  // A frame outside the player's role table falls back to entry 0, so a bad frame number draws the
  // first role.
  const std::int32_t frame = p.frame >= 0 && p.frame < std::int32_t(roles.size()) ? p.frame : 0;
  session_.Screen().DrawSprite(i, roles[std::size_t(frame)], Point{p.x, p.y});
}

void BoardView::ShiftView(int n) {
  RaceState& s = session_.State();
  // The tiles are redrawn only when the window actually moved.
  if (marupeko::ShiftView(s.view, n, s.squareCount)) DrawTiles();
}

void BoardView::ScrollView(int n) {
  RaceState& s = session_.State();
  if (marupeko::ScrollView(s.view, n, s.squareCount)) DrawTiles();
}

}  // namespace marupeko
