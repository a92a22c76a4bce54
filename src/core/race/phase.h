// SPDX-License-Identifier: GPL-3.0-or-later
// What the race is doing. The session holds it; a step of the game changes
// it where that step begins something new, and the session's observer hears
// of every change. The window, the simulator and the tests read it instead of
// guessing from which timer runs.
#pragma once

namespace marupeko {

enum class Phase {
  Idle,                  // no race: the title or a setup panel
  Opening,               // the characters walk on and talk
  CameraPan,             // the view comes to the current player
  SlotWaitingForPerson,  // a person's slot is open, its reel at rest
  ReelSpinning,          // a person's reel runs, before the stop press
  ReelStopping,          // the stop was asked for; the reel runs until a digit enters
  ComputerSpinning,      // the computer's slot: a second's wait, then two seconds of spin
  SlotHiding,            // the stop took effect: the walk starts in the same step (the
                         // panel hides a second later, while the race goes on)
  Walking,               // a forward, back or bonus walk
  LandingPause,          // after a landing, until the pause ends
  ResultDelay,           // both have arrived: the end line, before the marks
  Result,                // the marks are shown
};

inline constexpr int kPhaseCount = 12;

// The phase's name as written in this header ("SlotWaitingForPerson").
const char* PhaseName(Phase phase);

// Whether game time must run at the wall clock's pace: a person's reel runs
// at the pace the person sees, whatever rate the game plays at.
inline bool NeedsRealTime(Phase phase, bool personReel) {
  return personReel && (phase == Phase::ReelSpinning || phase == Phase::ReelStopping);
}

}  // namespace marupeko
