// SPDX-License-Identifier: GPL-3.0-or-later
// The slot reel: three digit cells that run downwards, and the digit that
// enters next. A person starts it with the button and asks for the stop with
// a second press; for the computer the reel starts a second after the slot
// opens and the stop is asked for two seconds later. A stop takes effect when
// the next digit has slid fully into the top cell; the digit beside the arrow
// is then walked (UM_WALK) and the panel hides a second later.
#pragma once

#include "core/race/session.h"

namespace marupeko {

inline constexpr std::int32_t kReelCell = 30;  // rows of one cell
inline constexpr std::int32_t kReelDigits = 6;

class SlotReel {
 public:
  // Fills the reel with random digits and shows it.
  explicit SlotReel(Session& session);
  void InitReel();
  // Draws the reel's four cells from its digits and shows it.
  void DrawCells();
  // The three cells shown in place, as a race starts; the digits stay.
  void ShowCellsInPlace();

  // Shows and arms the slot of the player of `index`.
  void OpenSlot(int index);
  // The button's two handlers for a person: start, then ask for the stop.
  void SpinClick();
  void StopClick();
  // SlotTimer's handlers: one move of the reel; hiding the panel after the stop.
  void SlotTimerTimer();
  void HideSlotTick();
  // Timer3's handlers for the computer.
  void ComputerSpinTick();
  void ComputerStopTick();

  // The reel's moves since its spin started (on a screen that shows
  // nothing, the computer's moves are counted once the reel has stopped).
  int SpinMoves() const { return spinMoves_; }

 private:
  PlayerRecord* Active();
  // One move of the reel: the cells slide by the player's step, and a digit
  // is drawn when the next one has fully entered. True when that was the stop.
  bool MoveReel(const PlayerRecord& p);
  // The stop taking effect: the digit beside the arrow is walked.
  void StopReel(const PlayerRecord& p);
  // The computer's reel on a screen that shows nothing: its moves from the
  // spin to the stop, made in one wake-up when the stop takes effect.
  void MoveReelInOneGo();

  Session& session_;
  int spinMoves_ = 0;
  int stopMoves_ = 0;  // the moves when the stop was asked for
  // The computer's spin on a screen that shows nothing waits to be moved in
  // one go; oneGoMoves_ is how many moves that makes, the stop's included.
  bool spinWaiting_ = false;
  int oneGoMoves_ = 0;
};

}  // namespace marupeko
