// SPDX-License-Identifier: GPL-3.0-or-later
// The race's end: the end line in the log, and three seconds later the win
// and loss marks with both players' portraits over the board view.
#pragma once

#include "core/race/session.h"

namespace marupeko {

// The marks and portraits for a race whose winner is player 1 (index 0) if
// it finished first, else player 2.
RaceResultView MakeResultView(const RaceState& state);

class RaceResult {
 public:
  // Takes UM_RACE_OVER.
  explicit RaceResult(Session& session);
  void OnRaceOver();
  // Timer3's handler from OnRaceOver; runs once.
  void ShowResultTick();
  // Takes the result off the board view.
  void Clear();

 private:
  Session& session_;
};

}  // namespace marupeko
