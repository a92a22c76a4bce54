// SPDX-License-Identifier: GPL-3.0-or-later
// Race set-up and the status panels.
#pragma once

#include <cstdint>

#include "core/race/board_view.h"
#include "core/race/session.h"

namespace marupeko {

// The rotation speed the status panel shows: (100 / spinInterval) x spinStep.
std::int32_t RotationSpeed(std::int32_t spinInterval, std::int32_t spinStep);

// Name, stamina, rotation speed and arrow position of both live players, in
// that order; the colours and the distance stay as they are.
void RefreshStatusLabels(Session& session);

// Both players from their characters' templates back on square 1, the log
// empty, the view at the board's start, drawn; Timer1 set for the opening.
void SetupRace(Session& session, BoardView& board);

}  // namespace marupeko
