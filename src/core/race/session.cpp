// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/session.h"

#include <algorithm>

#include "core/race/pace.h"
#include "core/race/seat.h"

namespace marupeko {

// Every timer ticks through `depth`, so a tick counts as a handler like any posted message or
// window command.
Session::Session(const CoreServices& services, RaceScreen& screen, SlotScreen& slot)
    : Timer1(services.scheduler, 0, &depth),
      Timer2(services.scheduler, 0, &depth),
      // Timer3 starts with a timer's usual interval of a second and no handler:
      // it does nothing until a phase gives it one.
      Timer3(services.scheduler, kPace.timer3Idle, &depth),
      SlotTimer(services.scheduler, 0, &depth),
      WaitNext(services.scheduler, 0, &depth),
      scheduler_(services.scheduler),
      random_(services.random),
      sound_(services.sound),
      screen_(screen),
      slot_(slot) {
  // When `depth` reports an escape, the race's timers stop and its posted messages are dropped.
  // Once handlers settle, a log written during them is shown.
  depth.OnEscape([this] { StopRaceTimers(); });
  depth.OnSettle([this] { ShowChangedLog(); });
}

Session::~Session() {
  // Nothing posted may call into a session that is gone.
  for (const Pending& p : pending_) scheduler_.Cancel(p.token);
}

void Session::Handle(int message, MessageHandler handler) {
  handlers_[message] = std::move(handler);
}

// Each post gets its own id, and the scheduler's call carries only that id. Deliver then looks the
// message up in pending_, so a message StopRaceTimers has dropped is simply not found.
void Session::Post(int message, std::int64_t wParam, std::int64_t lParam) {
  const std::uint64_t id = nextPost_++;
  const Scheduler::Token token = scheduler_.Post(Call{&Session::Deliver, this, id, 0});
  pending_.push_back(Pending{id, token, message, wParam, lParam});
}

void Session::Deliver(void* self, std::uint64_t id, std::uint64_t) {
  Session& session = *static_cast<Session*>(self);
  auto& pending = session.pending_;
  const auto it =
      std::find_if(pending.begin(), pending.end(), [id](const Pending& p) { return p.id == id; });
  // The post was cancelled or cleared: nothing is delivered.
  if (it == pending.end()) return;
  // The entry is copied and erased before dispatch, so a handler that posts or stops the timers
  // never touches the entry being delivered.
  const Pending p = *it;
  pending.erase(it);
  session.depth.Run([&] { session.Dispatch(p.message, p.wParam, p.lParam); });
}

void Session::Send(int message, std::int64_t wParam, std::int64_t lParam) {
  Dispatch(message, wParam, lParam);
}

void Session::Dispatch(int message, std::int64_t wParam, std::int64_t lParam) {
  auto it = handlers_.find(message);
  // A message with no handler, or an empty one, is ignored.
  if (it != handlers_.end() && it->second) it->second(wParam, lParam);
}

void Session::EnterPhase(Phase phase) {
  // Only the two reel phases set personReel_. Every other phase keeps the owner of the last reel,
  // which the real-time choice reads.
  if (phase == Phase::ReelSpinning) personReel_ = true;
  if (phase == Phase::ComputerSpinning) personReel_ = false;
  phase_ = phase;
  scheduler_.KeepRealTime(NeedsRealTime(phase, personReel_));
  if (observer) observer->PhaseChanged(phase);
  // The seat of the side whose input the phase takes is asked for it.
  const bool slot = phase == Phase::SlotWaitingForPerson || phase == Phase::ReelSpinning;
  if (slot || phase == Phase::LandingPause) {
    // The slot phases ask the slot's player and the landing pause asks the current player. An
    // index outside the players, or a side with no seat, is asked nothing.
    const int player = slot ? state_.slotPlayer : state_.current;
    if (IsPlayer(player) && seats[std::size_t(player)])
      seats[std::size_t(player)]->InputWanted(*this, player, phase);
  }
}

bool Session::Presses(int index) const {
  // False for an index outside the players and for a side without a seat.
  return IsPlayer(index) && seats[std::size_t(index)] && seats[std::size_t(index)]->Presses();
}

bool Session::Input(RaceInput input) {
  bool taken = false;
  Run([&] {
    const bool slotPress = input == RaceInput::SlotButton &&
                           (phase_ == Phase::SlotWaitingForPerson || phase_ == Phase::ReelSpinning);
    const bool endPause = input == RaceInput::Board && phase_ == Phase::LandingPause;
    // A handler takes itself off while it runs.
    auto click = slotPress ? SlotButtonClick : endPause ? BoardClick : nullptr;
    // Any other input, or a phase that takes none, is refused, and Input returns false.
    if (!click) return;
    taken = true;
    if (observer) observer->InputTaken(input, scheduler_.NowMs());  // before what it causes
    // `click` is a copy, so it runs whole even after the handler clears BoardClick or
    // SlotButtonClick.
    click();
  });
  return taken;
}

void Session::LogChanged() {
  logChanged_ = true;
  // Inside a handler the showing waits for `depth` to settle, so several writes in one handler
  // show the log once.
  if (depth.Depth() == 0)
    ShowChangedLog();
  else
    depth.SettleLater();
}

void Session::ShowChangedLog() {
  // Nothing was written since the last showing.
  if (!logChanged_) return;
  logChanged_ = false;
  screen_.ShowLog(state_.log);
}

void Session::StopRaceTimers() {
  for (GameTimer* t : Timers()) t->SetInterval(0);
  BoardClick = nullptr;
  SlotButtonClick = nullptr;
  // pending_ is cleared after cancelling, so a delivery that still arrives finds no id and does
  // nothing.
  for (const Pending& p : pending_) scheduler_.Cancel(p.token);
  pending_.clear();
}

}  // namespace marupeko
