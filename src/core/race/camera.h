// SPDX-License-Identifier: GPL-3.0-or-later
// The camera pan that brings the active player to the third tile of the view
// before each turn, two quarter squares every tick of Timer2.
#pragma once

#include "core/race/board_view.h"
#include "core/race/session.h"

namespace marupeko {

class Camera {
 public:
  // Makes CameraTick Timer2's handler for good; a pan runs while Timer2 has
  // an interval.
  Camera(Session& session, BoardView& board);
  // Starts the pan towards `target` (the square for tile 0).
  void PanTo(std::int32_t target);
  void CameraTick();
  // The square for tile 0 the last pan went to.
  std::int32_t Target() const { return target_; }

 private:
  Session& session_;
  BoardView& board_;
  std::int32_t target_ = 0;
  // Where the screen shows nothing, the pan's ticks are made in one go, at
  // the time of the last: this many.
  std::int32_t ticksInOneGo_ = 1;
  ViewWindow arrival_;  // where a pan in one go ends
};

}  // namespace marupeko
