#include "platform/scheduler.h"

#include <algorithm>

namespace marupeko {

Scheduler::Token EventQueue::Post(std::function<void()> fn) {
  const Token t = next_++;
  posted_.emplace(t, std::move(fn));
  return t;
}

Scheduler::Token EventQueue::WakeAt(std::int64_t dueMs, std::function<void()> fn) {
  const Token t = next_++;
  wakes_.emplace(std::make_pair(dueMs, t), std::move(fn));
  dueOf_[t] = dueMs;
  return t;
}

void EventQueue::Cancel(Token token) {
  if (posted_.erase(token)) return;
  auto it = dueOf_.find(token);
  if (it == dueOf_.end()) return;
  wakes_.erase(std::make_pair(it->second, token));
  dueOf_.erase(it);
}

void EventQueue::RunPosted() {
  while (!posted_.empty()) {
    auto fn = std::move(posted_.begin()->second);
    posted_.erase(posted_.begin());
    fn();
  }
}

void EventQueue::RunUntil(std::int64_t gameMs) {
  RunPosted();
  while (!wakes_.empty() && wakes_.begin()->first.first <= gameMs) {
    auto it = wakes_.begin();
    now_ = std::max(now_, it->first.first);
    auto fn = std::move(it->second);
    dueOf_.erase(it->first.second);
    wakes_.erase(it);
    fn();
    RunPosted();
  }
  now_ = std::max(now_, gameMs);  // a nested run may have gone further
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
  lastNow_ = std::max({lastNow_, queue_.Now(), GameAt(wall_())});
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
  if (due >= 0 && target - due > kMaxLateMs) {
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
      --self.running_;
      self.lastNow_ = std::max(self.lastNow_, self.queue_.Now());
      self.Changed();  // even when a handler threw: the next wake-up is armed
    }
  };
  ++running_;
  Leave leave{*this};
  queue_.RunUntil(target);
}

std::int64_t PacedScheduler::WallMsToNext() const {
  if (queue_.HasPosted()) return 0;
  const std::int64_t due = queue_.NextDueMs();
  if (due < 0) return -1;
  const std::int64_t ahead = due - std::max(lastNow_, GameAt(wall_()));
  if (ahead <= 0) return 0;
  const int rate = Rate();
  return (ahead + rate - 1) / rate;
}

void HandlerDepth::Run(const std::function<void()>& handler) {
  if (depth_ > 0) {
    ++reentries_;
    if (report_) report_();
  }
  ++depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{depth_};  // an exception that escapes the handler leaves too
  try {
    handler();
  } catch (...) {
    if (escape_) escape_();
    throw;
  }
  if (depth_ == 1 && settle_) settle_();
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
  handler_ = std::move(handler);
  Restart();
}

void GameTimer::Restart() {
  if (token_) scheduler_.Cancel(token_);
  token_ = 0;
  ++generation_;
  if (interval_ > 0 && handler_) Arm(scheduler_.NowMs() + interval_);
}

void GameTimer::Arm(std::int64_t due) {
  const std::uint64_t gen = generation_;
  token_ = scheduler_.WakeAt(due, [this, due, gen] {
    if (gen != generation_) return;
    token_ = 0;
    Fire(due);
  });
}

void GameTimer::Fire(std::int64_t due) {
  // Arm the next tick before the handler runs, so a handler that changes the
  // interval or the handler replaces this schedule.
  // A tick that came late does not stretch the next one; one that came more
  // than a whole interval late is not made up twice.
  Arm(std::max(due + interval_, scheduler_.NowMs()));
  auto handler = handler_;  // the handler may replace itself while it runs
  if (depth_)
    depth_->Run(handler);
  else
    handler();
}

}  // namespace marupeko
