// SPDX-License-Identifier: GPL-3.0-or-later
// The race's pace: every interval the race sets on its timers, in game
// milliseconds. A reel's own interval is the character's (spinInterval).
#pragma once

namespace marupeko {

struct PaceTable {
  int openingStart = 300;      // Timer1, from the race's set-up to the opening's first step
  int openingStep = 200;       // Timer1, after a quarter step of the opening
  int openingLongLine = 1800;  // Timer1, after the opening's first line of each character
  int openingLine = 1000;      // Timer1, after the opening's later lines
  int cameraTick = 10;         // Timer2, two quarter squares of the camera's pan
  int forwardTick = 190;       // Timer1, a quarter square of a walk with the reel's digit
  int backTick = 160;          // Timer1, a quarter square back
  int bonusTick = 130;         // Timer1, a quarter square on from an advance square
  int landingPause = 1300;     // WaitNext, the pause after a landing
  int computerSpin = 1000;     // Timer3, from the computer's slot opening to its spin
  int computerStop = 2000;     // Timer3, from the computer's spin to its stop
  int slotHide = 1000;         // SlotTimer, from the stop taking effect to the slot hiding
  int resultDelay = 3000;      // Timer3, from the race's end to the marks
  int timer3Idle = 1000;       // Timer3's interval before any phase sets one
};

inline constexpr PaceTable kPace{};

}  // namespace marupeko
