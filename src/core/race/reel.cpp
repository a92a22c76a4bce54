// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/reel.h"

#include "core/race/messages.h"
#include "core/race/pace.h"

namespace marupeko {

SlotReel::SlotReel(Session& session) : session_(session) {
  InitReel();
}

void SlotReel::InitReel() {
  SlotReelState& r = session_.State().reel;
  GameRandom& random = session_.Random();
  r.reelNext = random.Below(kReelDigits);
  for (std::int32_t& cell : r.reel) cell = random.Below(kReelDigits);
  r.reelOffset = kReelCell;
  r.reelDst = Rect{0, 0, 30, 90};
  r.reelSrc = Rect{0, 30, 30, 120};
  DrawCells();
}

void SlotReel::DrawCells() {
  SlotReelState& r = session_.State().reel;
  SlotScreen& slot = session_.Slot();
  slot.DrawReelDigit(r.reelNext, 0);
  for (std::size_t c = 0; c < r.reel.size(); ++c)
    slot.DrawReelDigit(r.reel[c], kReelCell * std::int32_t(c + 1));
  slot.ShowReel(r.reelSrc, r.reelDst);
}

void SlotReel::ShowCellsInPlace() {
  SlotReelState& r = session_.State().reel;
  r.reelSrc = Rect{0, 30, 30, 120};
  session_.Slot().ShowReel(r.reelSrc, r.reelDst);
}

PlayerRecord* SlotReel::Active() {
  RaceState& s = session_.State();
  if (!IsPlayer(s.slotPlayer)) return nullptr;
  return &s.players[std::size_t(s.slotPlayer)];
}

void SlotReel::OpenSlot(int index) {
  RaceState& s = session_.State();
  if (!IsPlayer(index)) return;
  s.slotPlayer = index;
  spinMoves_ = 0;
  const PlayerRecord& p = s.players[std::size_t(index)];
  SlotScreen& slot = session_.Slot();
  const bool presses = session_.Presses(index);
  if (presses) {
    slot.SetButton(SlotButton::Start, true);
    session_.SlotButtonClick = [this] { SpinClick(); };
  } else {
    slot.SetButton(SlotButton::Computer, false);
    session_.Timer3.SetInterval(kPace.computerSpin);
    session_.Timer3.SetHandler<&SlotReel::ComputerSpinTick>(this);
  }
  slot.SetName(p.name);
  slot.SetArrowTop(p.arrowRow * kReelCell);
  slot.Show(Point{p.slotLeft, p.slotTop});
  session_.SlotTimer.SetHandler<&SlotReel::SlotTimerTimer>(this);
  session_.SlotTimer.SetInterval(0);
  if (presses) slot.FocusButton();
  session_.EnterPhase(presses ? Phase::SlotWaitingForPerson : Phase::ComputerSpinning);
  if (session_.observer) session_.observer->SlotOpened(index);
}

void SlotReel::SpinClick() {
  session_.EnterPhase(Phase::ReelSpinning);
  session_.SlotButtonClick = [this] { StopClick(); };
  spinMoves_ = 0;
  session_.State().reel.stopRequested = 0;
  if (const PlayerRecord* p = Active()) session_.SlotTimer.SetInterval(p->spinInterval);
  session_.State().log.clear();
  session_.LogChanged();
}

void SlotReel::StopClick() {
  // The caption changes; further presses find no handler.
  session_.Slot().SetButton(SlotButton::Wait, true);
  session_.SlotButtonClick = nullptr;
  session_.State().reel.stopRequested = 1;
  stopMoves_ = spinMoves_;
  session_.EnterPhase(Phase::ReelStopping);
}

void SlotReel::SlotTimerTimer() {
  const PlayerRecord* p = Active();
  if (!p) return;
  if (MoveReel(*p)) StopReel(*p);
}

bool SlotReel::MoveReel(const PlayerRecord& p) {
  SlotReelState& r = session_.State().reel;
  ++spinMoves_;
  r.reelOffset -= p.spinStep;
  const bool stopNow = r.reelOffset <= 0 && r.stopRequested == 1;
  SlotScreen& slot = session_.Slot();
  if (r.reelOffset <= 0) {
    // The next digit has fully entered: every cell moves down one.
    r.reelOffset += kReelCell;
    r.reel[2] = r.reel[1];
    r.reel[1] = r.reel[0];
    r.reel[0] = r.reelNext;
    r.reelNext = session_.Random().Below(kReelDigits);
    if (!slot.ShowsNothing()) {
      slot.ScrollReel();
      slot.DrawReelDigit(r.reelNext, 0);
    }
  }
  r.reelSrc = Rect{0, r.reelOffset, 30, r.reelOffset + 3 * kReelCell};
  if (!slot.ShowsNothing()) slot.ShowReel(r.reelSrc, r.reelDst);
  return stopNow;
}

void SlotReel::StopReel(const PlayerRecord& p) {
  RaceState& s = session_.State();
  SlotReelState& r = s.reel;
  session_.SlotTimer.SetInterval(kPace.slotHide);
  session_.SlotTimer.SetHandler<&SlotReel::HideSlotTick>(this);
  const std::int32_t row = p.arrowRow >= 0 && p.arrowRow < 3 ? p.arrowRow : 0;
  const std::int32_t digit = r.reel[std::size_t(row)] + 1;
  session_.EnterPhase(Phase::SlotHiding);
  if (session_.observer)
    session_.observer->ReelStopped(ReelStop{.player = s.slotPlayer,
                                            .byPerson = session_.Presses(s.slotPlayer),
                                            .moves = stopMoves_,
                                            .digit = digit},
                                   s);
  session_.Send(UM_WALK, WalkKind::Forward, digit);
}

void SlotReel::MoveReelInOneGo() {
  const PlayerRecord* p = Active();
  if (!p) return;
  // The digits are drawn in the order the moves one by one would draw them:
  // nothing else draws from the random source while the reel spins. The
  // last move is the stop (ComputerStopTick counted them so).
  SlotReelState& r = session_.State().reel;
  GameRandom& random = session_.Random();
  const std::int32_t step = p->spinStep;
  for (int move = 0; move < oneGoMoves_; ++move) {
    r.reelOffset -= step;
    if (r.reelOffset <= 0) {
      r.reelOffset += kReelCell;
      r.reel[2] = r.reel[1];
      r.reel[1] = r.reel[0];
      r.reel[0] = r.reelNext;
      r.reelNext = random.Below(kReelDigits);
    }
  }
  spinMoves_ += oneGoMoves_;
  r.reelSrc = Rect{0, r.reelOffset, 30, r.reelOffset + 3 * kReelCell};
  StopReel(*p);
}

void SlotReel::HideSlotTick() {
  session_.SlotTimer.SetInterval(0);
  session_.SlotTimer.ClearHandler();
  session_.Slot().Hide();
}

void SlotReel::ComputerSpinTick() {
  spinMoves_ = 0;
  session_.State().reel.stopRequested = 0;
  const PlayerRecord* p = Active();
  // Where the reel's moves show nothing, they wait for the stop and are then
  // made in one go. A reel that never moves or never stops keeps its ticks,
  // and so does one slow enough that its wait would not fit in an interval.
  spinWaiting_ = p && session_.Slot().ShowsNothing() && p->spinInterval > 0 &&
                 p->spinInterval <= 1'000'000 && p->spinStep > 0;
  if (p && !spinWaiting_) session_.SlotTimer.SetInterval(p->spinInterval);
  session_.State().log.clear();
  session_.LogChanged();
  session_.Timer3.SetInterval(kPace.computerStop);
  session_.Timer3.SetHandler<&SlotReel::ComputerStopTick>(this);
}

void SlotReel::ComputerStopTick() {
  session_.Slot().SetButton(SlotButton::Wait, false);
  SlotReelState& r = session_.State().reel;
  r.stopRequested = 1;
  session_.Timer3.SetInterval(0);
  session_.Timer3.ClearHandler();
  const PlayerRecord* p = Active();
  if (!spinWaiting_ || !p) {
    stopMoves_ = spinMoves_;
    session_.EnterPhase(Phase::ReelStopping);
    return;
  }
  spinWaiting_ = false;
  // The moves one by one would have come every spinInterval from the spin;
  // one due with the stop comes after it, except the first, which was set
  // before it.
  const int interval = p->spinInterval;
  const int stopAt = kPace.computerStop;
  stopMoves_ = interval == stopAt ? 1 : (stopAt - 1) / interval;
  // The move that stops the reel is the first after the stop request whose
  // next digit has fully entered.
  std::int32_t offset = r.reelOffset;
  int moves = 0;
  for (;;) {
    ++moves;
    offset -= p->spinStep;
    const bool entered = offset <= 0;
    if (entered) offset += kReelCell;
    if (entered && moves > stopMoves_) break;
  }
  oneGoMoves_ = moves;
  session_.EnterPhase(Phase::ReelStopping);
  const int wait = moves * interval - stopAt;
  if (wait == 0) {
    // The stopping move falls due with the stop and would run right after it.
    MoveReelInOneGo();
    return;
  }
  session_.SlotTimer.SetHandler<&SlotReel::MoveReelInOneGo>(this);
  session_.SlotTimer.SetInterval(wait);
}

}  // namespace marupeko
