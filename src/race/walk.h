// SPDX-License-Identifier: GPL-3.0-or-later
// Walking: a walk moves the active player a whole number of squares, one
// quarter square a tick of Timer1, with the camera in step; the animation
// step, the stamina and the footsteps it is built from.
#pragma once

#include <cstdint>

#include "data/roles.h"
#include "race/player_record.h"
#include "race/session.h"
#include "view/board_view.h"

namespace marupeko {

// Quarter steps of a forward or bonus walk of `squares` for player 1 or 2:
// half the distance (at least one square) when hungry; 4 for other numbers.
std::int32_t WalkLength(const RaceState& state, int playerNumber, std::int32_t squares);

// The walker's frames start at `kind`; the other player starts its idle cycle.
void SetWalkFrames(RaceState& state, int playerNumber, std::int32_t kind);

// Moves a player by `dir` quarter steps (-1, 0 or +1) and advances its
// animation frame, following the loop markers of its role table.
void StepAnimation(int dir, PlayerRecord& player, const RoleTable& roles);

// One stamina point off player 1 or 2; stamina never goes below 0.
void LoseStamina(RaceState& state, int playerNumber);

// Plays the footstep sound of player `playerNumber` (1 or 2), if it was found.
void PlayFootstep(Session& session, int playerNumber);

class Walk {
 public:
  // Takes UM_WALK.
  Walk(Session& session, BoardView& board);
  // Starts a walk of `kind` (WalkKind) over `squares`; other kinds are ignored.
  void OnWalk(std::int64_t kind, std::int64_t squares);
  // Timer1's handler while a walk runs.
  void WalkTick();

 private:
  Session& session_;
  BoardView& board_;
};

}  // namespace marupeko
