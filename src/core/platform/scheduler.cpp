// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/scheduler.h"

#include <algorithm>
#include <memory>

namespace marupeko {

Call EventQueue::Keep(std::function<void()> fn) {
  return Call{&EventQueue::RunKept, new std::function<void()>(std::move(fn)), 0, 0};
}

void EventQueue::RunKept(void* kept, std::uint64_t, std::uint64_t) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(kept));
  (*fn)();
}

void EventQueue::Drop(Entry& entry) {
  if (entry.call.fn == &EventQueue::RunKept)
    delete static_cast<std::function<void()>*>(entry.call.self);
  entry.call = Call{};
  entry.token = 0;
}

EventQueue::~EventQueue() {
  for (std::size_t i = 0; i < wakeCount_; ++i) Drop(wakes_[i]);
  for (std::size_t i = postedHead_; i < posted_.size(); ++i) Drop(posted_[i]);
}

void EventQueue::Swap(EventQueue& other) noexcept {
  std::swap(now_, other.now_);
  std::swap(serial_, other.serial_);
  wakes_.swap(other.wakes_);
  std::swap(wakeCount_, other.wakeCount_);
  std::swap(wakeRoom_, other.wakeRoom_);
  posted_.swap(other.posted_);
  std::swap(postedHead_, other.postedHead_);
  std::swap(livePosted_, other.livePosted_);
  std::swap(limit_, other.limit_);
  std::swap(held_, other.held_);
}

void EventQueue::Cancel(Token token) {
  if (token == 0) return;
  for (std::size_t i = 0; i < wakeCount_; ++i) {
    if (wakes_[i].token != token) continue;
    Drop(wakes_[i]);
    --wakeCount_;
    for (; i < wakeCount_; ++i) wakes_[i] = wakes_[i + 1];
    return;
  }
  for (std::size_t i = postedHead_; i < posted_.size(); ++i) {
    if (posted_[i].token != token) continue;
    Drop(posted_[i]);
    if (--livePosted_ == 0) {
      posted_.clear();  // what is left was cancelled
      postedHead_ = 0;
    }
    return;
  }
}

Scheduler::Token EventQueue::AddWakeGrowing(std::int64_t dueMs, Call::Fn fn, void* self,
                                            std::uint64_t a, std::uint64_t b) {
  wakes_.resize(std::max<std::size_t>(8, 2 * wakes_.size()));
  wakeRoom_ = wakes_.size();
  return AddWake(dueMs, Call{fn, self, a, b});
}

void EventQueue::RunPostedCalls() {
  while (postedHead_ < posted_.size()) {
    const Entry next = posted_[postedHead_++];
    if (postedHead_ == posted_.size()) {
      posted_.clear();  // keeps its room
      postedHead_ = 0;
    }
    if (next.token == 0) continue;  // cancelled
    --livePosted_;
    next.call();
  }
}

PacedScheduler::PacedScheduler(std::function<std::int64_t()> wallNowMs)
    : wall_(std::move(wallNowMs)), anchorWall_(wall_()) {}

std::int64_t PacedScheduler::GameAt(std::int64_t wallMs) const {
  return anchorGame_ + (wallMs - anchorWall_) * Rate();
}

std::int64_t PacedScheduler::NowMs() const {
  // A handler runs at its own due time; between handlers the game clock
  // follows the wall clock.
  if (running_ > 0) return queue_.Now();
  lastNow_ = std::max({lastNow_, queue_.Now(), std::min(GameAt(wall_()), queue_.Limit())});
  return lastNow_;
}

void PacedScheduler::Reanchor() {
  const std::int64_t wall = wall_();
  anchorGame_ = std::max(GameAt(wall), running_ > 0 ? queue_.Now() : lastNow_);
  anchorWall_ = wall;
}

void PacedScheduler::SetRate(int rate) {
  rate = std::max(rate, 1);
  if (rate == chosenRate_) return;
  Reanchor();
  chosenRate_ = rate;
  Changed();
}

void PacedScheduler::KeepRealTime(bool keep) {
  if (keep == keepRealTime_) return;
  Reanchor();
  keepRealTime_ = keep;
  Changed();
}

Scheduler::Token PacedScheduler::PostCall(Call::Fn fn, void* self, std::uint64_t a,
                                          std::uint64_t b) {
  const Token t = queue_.Post(Call{fn, self, a, b});
  Changed();
  return t;
}

Scheduler::Token PacedScheduler::WakeCall(std::int64_t dueMs, Call::Fn fn, void* self,
                                          std::uint64_t a, std::uint64_t b) {
  const Token t = queue_.WakeAt(dueMs, Call{fn, self, a, b});
  Changed();
  return t;
}

Scheduler::Token PacedScheduler::Post(std::function<void()> fn) {
  const Token t = queue_.Post(std::move(fn));
  Changed();
  return t;
}

Scheduler::Token PacedScheduler::WakeAt(std::int64_t dueMs, std::function<void()> fn) {
  const Token t = queue_.WakeAt(dueMs, std::move(fn));
  Changed();
  return t;
}

void PacedScheduler::Cancel(Token token) {
  queue_.Cancel(token);
  Changed();
}

void PacedScheduler::Changed() {
  if (changed_) changed_();
}

void PacedScheduler::RunDue() {
  const std::int64_t wall = wall_();
  std::int64_t target = std::max(GameAt(wall), lastNow_);
  const std::int64_t due = queue_.NextDueMs();
  const bool limited = queue_.Limit() != kNoLimit;
  if (due >= 0 && target - due > kMaxLateMs && !limited) {
    // A stall: the game clock waits for it instead of racing to catch up,
    // and goes on from the wake-up it missed.
    target = std::max(due, lastNow_);
    anchorGame_ = target;
    anchorWall_ = wall;
  }
  // Posted calls run at the time the clock has reached, but never past a
  // wake-up that is still to run.
  queue_.MoveTo(due >= 0 ? std::min(target, due) : target);
  struct Leave {
    PacedScheduler& self;
    ~Leave() {
      self.EndRun();
      self.Changed();  // even when a handler threw: the next wake-up is armed
    }
  };
  ++running_;
  Leave leave{*this};
  queue_.RunUntil(target);
}

void PacedScheduler::Hold(bool held) {
  if (held == queue_.Held()) return;
  Reanchor();
  queue_.Hold(held);
  Changed();
}

void PacedScheduler::SetLimit(std::int64_t gameMs) {
  if (gameMs == kNoLimit && running_ > 0 && (releaseAfterRun_ || queue_.Limit() != kNoLimit)) {
    // Let go from inside a run (the step that ends the other side's turn):
    // the run was aimed at where the wall clock got to meanwhile, so it ends
    // here, and game time goes on from this moment once it has.
    queue_.SetLimit(queue_.Now());
    releaseAfterRun_ = true;
    return;
  }
  releaseAfterRun_ = false;
  if (gameMs == queue_.Limit()) return;
  queue_.SetLimit(gameMs);
  // Let go, game time goes on from where it stands, not from where the
  // wall clock would have taken it meanwhile.
  if (gameMs == kNoLimit) {
    GoOnFromHere();
  } else {
    // Read between handlers, the clock may have followed the wall clock past
    // the last wake-up run; nothing has happened there yet, so a limit below
    // that reading takes it back, never before what has run. Otherwise a
    // side that follows would stand past an input due at the limit.
    lastNow_ = std::max(queue_.Now(), std::min(lastNow_, gameMs));
  }
  Changed();
}

void PacedScheduler::GoOnFromHere() {
  lastNow_ = std::max(lastNow_, queue_.Now());
  anchorGame_ = lastNow_;
  anchorWall_ = wall_();
}

void PacedScheduler::EndRun() {
  --running_;
  lastNow_ = std::max(lastNow_, queue_.Now());
  if (running_ == 0 && releaseAfterRun_) {
    releaseAfterRun_ = false;
    queue_.SetLimit(kNoLimit);
    GoOnFromHere();
  }
}

void PacedScheduler::RunDueBy(std::int64_t gameMs) {
  struct Leave {
    PacedScheduler& self;
    ~Leave() {
      self.EndRun();
      // Game time goes on from where the run ended, at the wall clock's now.
      self.GoOnFromHere();
      self.Changed();
    }
  };
  ++running_;
  Leave leave{*this};
  queue_.RunUntil(std::max(gameMs, queue_.Now()));
}

std::int64_t PacedScheduler::WallMsToNext() const {
  if (queue_.Held()) return -1;
  if (queue_.HasPosted()) return 0;
  const std::int64_t due = queue_.NextDueMs();
  if (due < 0 || due > queue_.Limit()) return -1;  // a limit that moves says so
  const std::int64_t ahead = due - std::max(lastNow_, GameAt(wall_()));
  if (ahead <= 0) return 0;
  const int rate = Rate();
  return (ahead + rate - 1) / rate;
}

void HandlerDepth::Reenter() {
  ++reentries_;
  if (report_) report_();
}

void HandlerDepth::Settle() {
  settleAsked_ = false;
  if (settle_) settle_();
}

GameTimer::~GameTimer() {
  if (token_) scheduler_.Cancel(token_);
}

void GameTimer::SetInterval(int ms) {
  if (ms == interval_) return;  // the same interval leaves a running timer alone
  interval_ = ms;
  Restart();
}

void GameTimer::SetHandler(std::function<void()> handler) {
  hasHandler_ = bool(handler);
  // The running handler is not destroyed under itself.
  Handler& to = firing_ > 0 ? replacement_ : handler_;
  replaced_ = replaced_ || firing_ > 0;
  to.direct = nullptr;
  to.object = nullptr;
  to.kept = std::move(handler);
  Restart();
}

void GameTimer::SetDirect(void (*direct)(void*), void* object) {
  hasHandler_ = true;
  Handler& to = firing_ > 0 ? replacement_ : handler_;
  replaced_ = replaced_ || firing_ > 0;
  to.direct = direct;
  to.object = object;
  if (to.kept) to.kept = nullptr;
  Restart();
}

void GameTimer::Restart() {
  if (token_) scheduler_.Cancel(token_);
  token_ = 0;
  ++generation_;
  if (interval_ > 0 && hasHandler_) Arm(scheduler_.NowMs() + interval_);
}

void GameTimer::Arm(std::int64_t due) {
  token_ = scheduler_.WakeAt(due, Call{&GameTimer::Wake, this, std::uint64_t(due), generation_});
}

inline void GameTimer::Fire(std::int64_t due) {
  // Arm the next tick before the handler runs, so a handler that changes the
  // interval or the handler replaces this schedule.
  // A tick that came late does not stretch the next one; one that came more
  // than a whole interval late is not made up twice.
  Arm(std::max(due + interval_, scheduler_.NowMs()));
  struct Firing {
    GameTimer& timer;
    explicit Firing(GameTimer& t) : timer(t) { ++timer.firing_; }
    ~Firing() {
      if (--timer.firing_ == 0 && timer.replaced_) {
        timer.handler_ = std::move(timer.replacement_);
        timer.replacement_ = {};
        timer.replaced_ = false;
      }
    }
  } firing(*this);
  if (depth_)
    depth_->Run(handler_);
  else
    handler_();
}

void GameTimer::Wake(void* self, std::uint64_t due, std::uint64_t generation) {
  auto& timer = *static_cast<GameTimer*>(self);
  if (generation != timer.generation_) return;
  timer.token_ = 0;
  timer.Fire(std::int64_t(due));
}

}  // namespace marupeko
