// SPDX-License-Identifier: GPL-3.0-or-later
// The turn sequence, driven by the messages the race raises to itself: the
// camera comes to the current player, its slot opens, and after each landing
// the square is applied and the turn handed on.
#pragma once

#include <cstdint>

#include "core/race/camera.h"
#include "core/race/reel.h"
#include "core/race/session.h"

namespace marupeko {

// Hands the turn on: a resting player loses one turn; once one player has
// finished first, the other plays every turn.
void ChooseNextPlayer(RaceState& state);

class TurnSequence {
 public:
  // Takes UM_TURN and UM_EFFECT.
  TurnSequence(Session& session, Camera& camera, SlotReel& reel);
  // wParam 0: the camera pans to the current player; 1: the camera has
  // arrived and the player's slot opens.
  void OnTurn(std::int64_t wParam);
  // After the landing pause: the race ends, the square sends the player on
  // or back, or its effect applies and the next player's turn begins.
  void OnEffect();

 private:
  Session& session_;
  Camera& camera_;
  SlotReel& reel_;
};

}  // namespace marupeko
