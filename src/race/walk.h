// Walking: the animation step and the footsteps.
#pragma once

#include "data/roles.h"
#include "race/player_record.h"
#include "race/session.h"

namespace marupeko {

// Moves a player by `dir` quarter steps (-1, 0 or +1) and advances its
// animation frame, following the loop markers of its role table.
void StepAnimation(int dir, PlayerRecord& player, const RoleTable& roles);

// Plays the footstep sound of player `playerNumber` (1 or 2), if it was found.
void PlayFootstep(Session& session, int playerNumber);

}  // namespace marupeko
