/*
 * Fills the reel state with random digits from 0 to `kReelDigits` - 1, draws the entering digit at
 * row 0 and the three cells one `kReelCell` apart below it, and shows the source rows 30 to 120,
 * past the entering digit.
 */
#include "slot/reel.h"

namespace marupeko {

SlotReel::SlotReel(Session& session) : session_(session) {
  InitReel();
}

void SlotReel::InitReel() {
  SlotReelState& r = session_.State().reel;
  GameRandom& random = session_.Random();
  r.reelNext = random.Below(kReelDigits);
  for (std::int32_t& cell : r.reel) cell = random.Below(kReelDigits);
  SlotScreen& slot = session_.Slot();
  slot.DrawReelDigit(r.reelNext, 0);
  for (std::size_t c = 0; c < r.reel.size(); ++c)
    slot.DrawReelDigit(r.reel[c], kReelCell * std::int32_t(c + 1));
  r.reelOffset = kReelCell;
  r.reelDst = Rect{0, 0, 30, 90};
  r.reelSrc = Rect{0, 30, 30, 120};
  slot.ShowReel(r.reelSrc, r.reelDst);
}

void SlotReel::ShowCellsInPlace() {
  SlotReelState& r = session_.State().reel;
  r.reelSrc = Rect{0, 30, 30, 120};
  session_.Slot().ShowReel(r.reelSrc, r.reelDst);
}

}  // namespace marupeko
