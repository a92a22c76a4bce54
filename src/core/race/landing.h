// SPDX-License-Identifier: GPL-3.0-or-later
// The landing: how the walker feels about the square it stopped on, what the
// square says in the log, the landing pause, and the square effects applied
// when the pause ends.
#pragma once

#include <cstdint>
#include <string>

#include "core/race/session.h"

namespace marupeko {

// What the log says of landing on `square`: empty for kinds without a message.
std::string LandingMessage(const Square& square);

// The effect of `square`'s kind (kSquareKinds) once the landing pause is
// over: a back or advance square starts its walk (UM_WALK) and answers true,
// for the turn stays with the walker; a rest, slot-slower or stamina square
// changes the current player; other kinds do nothing.
bool ApplySquareEffect(Session& session, const Square& square);

// The slot-slower square's change by `n` (1, 2 or 3) to a player's reel.
void SlowSlot(PlayerRecord& player, std::int32_t n);

class Landing {
 public:
  // Takes UM_LANDED; makes PauseOverTick WaitNext's handler for good.
  explicit Landing(Session& session);
  // The walk of `walk` (WalkKind) over UM_WALK's `count` has ended.
  void OnLanded(std::int32_t walk, std::int32_t count);
  // The landing pause ends after its time, or at once on a click on the
  // board view; either sends UM_EFFECT, once.
  void PauseOverTick();
  void PauseSkipClick();

 private:
  void EndPause();

  Session& session_;
};

}  // namespace marupeko
