// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/phase.h"

namespace marupeko {

// Each enumerator maps to its own spelling.
const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Idle:
      return "Idle";
    case Phase::Opening:
      return "Opening";
    case Phase::CameraPan:
      return "CameraPan";
    case Phase::SlotWaitingForPerson:
      return "SlotWaitingForPerson";
    case Phase::ReelSpinning:
      return "ReelSpinning";
    case Phase::ReelStopping:
      return "ReelStopping";
    case Phase::ComputerSpinning:
      return "ComputerSpinning";
    case Phase::SlotHiding:
      return "SlotHiding";
    case Phase::Walking:
      return "Walking";
    case Phase::LandingPause:
      return "LandingPause";
    case Phase::ResultDelay:
      return "ResultDelay";
    case Phase::Result:
      return "Result";
  }
  // A value outside the enumerators, such as one made by a cast, gives "?".
  return "?";
}

}  // namespace marupeko
