// The slot reel: three digit cells that run downwards, and the digit that
// enters next.
#pragma once

#include "race/session.h"

namespace marupeko {

inline constexpr std::int32_t kReelCell = 30;  // rows of one cell
inline constexpr std::int32_t kReelDigits = 6;

class SlotReel {
 public:
  // Fills the reel with random digits and shows it.
  explicit SlotReel(Session& session);
  void InitReel();
  // The three cells shown in place, as a race starts; the digits stay.
  void ShowCellsInPlace();

 private:
  Session& session_;
};

}  // namespace marupeko
