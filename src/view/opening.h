// SPDX-License-Identifier: GPL-3.0-or-later
// The opening: both characters walk onto the board and exchange five lines
// before the first turn, one step of the script on every tick of Timer1.
#pragma once

#include "race/session.h"
#include "view/board_view.h"

namespace marupeko {

class Opening {
 public:
  // Fills the script.
  Opening(Session& session, BoardView& board);
  void FillOpeningScript();
  // Makes ScriptTick Timer1's handler; the race set-up has set its interval.
  void Play();
  void ScriptTick();

 private:
  void Say(int speaker, std::int32_t line);

  Session& session_;
  BoardView& board_;
};

}  // namespace marupeko
