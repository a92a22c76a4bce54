// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a manual clock from one due event to the next until a condition holds.
#pragma once

#include <cstdint>
#include <functional>

#include "core/platform/scheduler.h"

namespace marupeko {

// False if `reached` never held: the clock ran dry or an hour of game time
// went by.
inline bool RunUntil(ManualScheduler& clock, const std::function<bool()>& reached) {
  const std::int64_t limit = clock.NowMs() + 3'600'000;
  while (!reached()) {
    if (clock.Idle() || clock.NowMs() > limit) return false;
    clock.Advance(clock.NextDueMs() - clock.NowMs());
  }
  return true;
}

}  // namespace marupeko
