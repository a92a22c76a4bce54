// SPDX-License-Identifier: GPL-3.0-or-later
// Walking: a walk moves the active player a whole number of squares, one
// quarter square a tick of Timer1, with the camera in step; the animation
// step, the stamina and the footsteps it is built from.
#pragma once

#include <cstdint>

#include "core/data/roles.h"
#include "core/race/board_view.h"
#include "core/race/player_record.h"
#include "core/race/session.h"

namespace marupeko {

// Quarter steps of a forward or bonus walk of `squares` for the player of
// `index`: half the distance (at least one square) when hungry; 4 for an
// index that is no player's.
std::int32_t WalkLength(const RaceState& state, int index, std::int32_t squares);

// The walker's frames start at `kind`; the other player starts its idle cycle.
void SetWalkFrames(RaceState& state, int index, std::int32_t kind);

// Moves a player by `dir` quarter steps (-1, 0 or +1) and advances its
// animation frame, following the loop markers of its role table.
inline void StepAnimation(int dir, PlayerRecord& p, const RoleTable& roles) {
  p.quarter += dir;
  if (p.quarter > 3) {
    p.quarter -= 4;
    p.square += 1;
  } else if (p.quarter < 0) {
    p.quarter += 4;
    p.square -= 1;
  }
  p.frame += 1;
  // Frames stay inside the table even for a table without loop markers.
  if (p.frame < 0 || p.frame >= std::int32_t(roles.size())) p.frame = 1;
  if (roles[std::size_t(p.frame)] < 0) p.frame = -roles[std::size_t(p.frame)];
}

// One stamina point off the player of `index`; stamina never goes below 0.
void LoseStamina(RaceState& state, int index);

// Plays the footstep sound of the player of `index`, if it was found.
void PlayFootstep(Session& session, int index);

class Walk {
 public:
  // Takes UM_WALK.
  Walk(Session& session, BoardView& board);
  // Starts a walk of `kind` (WalkKind) over `squares`; other kinds are ignored.
  void OnWalk(std::int64_t kind, std::int64_t squares);
  // Timer1's handler while a walk runs: one quarter step, or on a screen
  // that shows nothing every step to the landing, in one wake-up.
  void WalkTick();
  // Forgets the last race's walk: a race starts with none.
  void Reset();

  // The walk under way or last ended: its kind (WalkKind, 0 before any)
  // and UM_WALK's count; the quarter steps it has left.
  std::int32_t Kind() const { return kind_; }
  std::int32_t Count() const { return count_; }
  std::int32_t StepsLeft() const { return stepsLeft_; }

 private:
  // One quarter step; true when it ended the walk.
  bool Step();
  // How many steps the walk just started takes to its landing, from the
  // arithmetic alone; 1 (a step a wake-up) for one far longer than a board.
  int StepsToLanding() const;

  Session& session_;
  BoardView& board_;
  std::int32_t kind_ = 0;
  std::int32_t count_ = 0;
  std::int32_t stepsLeft_ = 0;
  std::int32_t stepDir_ = 0;
  int stepsInOneGo_ = 1;
};

}  // namespace marupeko
