// The slot reel: three digit cells that run downwards, and the digit that
// enters next. A person starts it with the button and asks for the stop with
// a second press; for the computer the reel starts a second after the slot
// opens and the stop is asked for two seconds later. A stop takes effect when
// the next digit has slid fully into the top cell; the digit beside the arrow
// is then walked (UM_WALK) and the panel hides a second later.
#pragma once

#include "race/session.h"

namespace marupeko {

inline constexpr std::int32_t kReelCell = 30;  // rows of one cell
inline constexpr std::int32_t kReelDigits = 6;
inline constexpr int kComputerSpinMs = 1000;
inline constexpr int kComputerStopMs = 2000;
inline constexpr int kHideSlotMs = 1000;

class SlotReel {
 public:
  // Fills the reel with random digits and shows it.
  explicit SlotReel(Session& session);
  void InitReel();
  // The three cells shown in place, as a race starts; the digits stay.
  void ShowCellsInPlace();

  // Shows and arms the slot of player 1 or 2.
  void OpenSlot(int playerNumber);
  // The button's two handlers for a person: start, then ask for the stop.
  void SpinClick();
  void StopClick();
  // SlotTimer's handlers: one move of the reel; hiding the panel after the stop.
  void SlotTimerTimer();
  void HideSlotTick();
  // Timer3's handlers for the computer.
  void ComputerSpinTick();
  void ComputerStopTick();

  // A press of the slot's button, from the window: runs its click handler.
  void ClickButton();
  // The button has no click handler (left or restarted race).
  void DisarmButton() { button_ = Button::None; }

 private:
  enum class Button { None, Spin, Stop };
  PlayerRecord* Active();

  Session& session_;
  Button button_ = Button::None;
};

}  // namespace marupeko
