// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/board_view.h"

namespace marupeko {

void BoardView::DrawTiles() {
  if (!Shown()) return;
  const RaceState& s = session_.State();
  std::array<std::int32_t, kStripTiles> images;
  const std::int32_t first = s.view.first;
  // The fast path needs squares `first` through `first` + `kStripTiles` - 1 to exist; otherwise
  // each tile's square is checked on its own.
  if (first >= 0 && first + kStripTiles <= s.squareCount) {
    // The usual case: the whole strip is on the board.
    const Square* square = &s.squares[std::size_t(first)];
    for (std::size_t i = 0; i < kStripTiles; ++i)
      images[i] = s.tileRoles[std::size_t(square[i].kind)];
  } else {
    for (int i = 0; i < kStripTiles; ++i) {
      const std::int32_t index = first + i;
      // Boards are refused unless the view stays on them; this guards the read.
      const std::int32_t kind = index >= 0 && index < s.squareCount
                                    ? s.squares[std::size_t(index)].kind
                                    : SquareKind::Other;
      // A square's kind picks its tile image through `tileRoles`; squares off the board show the
      // `Other` kind's tile.
      images[std::size_t(i)] = s.tileRoles[std::size_t(kind)];
    }
  }
  session_.Screen().DrawTiles(images);
}

void BoardView::DrawSpriteShown(int i) {
  if (!IsPlayer(i)) return;
  const RaceState& s = session_.State();
  const PlayerRecord& p = s.players[std::size_t(i)];
  const RoleTable& roles = s.roles[std::size_t(i)];
  // A frame outside the role table falls back to frame 0, keeping the lookup inside the table.
  const std::int32_t frame = p.frame >= 0 && p.frame < std::int32_t(roles.size()) ? p.frame : 0;
  session_.Screen().DrawSprite(i, roles[std::size_t(frame)], Point{p.x, p.y});
}

void BoardView::ShiftView(int n) {
  RaceState& s = session_.State();
  // The free `ShiftView` and `ScrollView` change the view against `squareCount` and report whether
  // it changed; the tiles are redrawn only then.
  if (marupeko::ShiftView(s.view, n, s.squareCount)) DrawTiles();
}

void BoardView::ScrollView(int n) {
  RaceState& s = session_.State();
  if (marupeko::ScrollView(s.view, n, s.squareCount)) DrawTiles();
}

}  // namespace marupeko
