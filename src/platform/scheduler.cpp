#include "platform/scheduler.h"

#include <algorithm>

namespace marupeko {

Scheduler::Token ManualScheduler::Post(std::function<void()> fn) {
  const Token t = next_++;
  posted_.emplace(t, std::move(fn));
  return t;
}

Scheduler::Token ManualScheduler::WakeAt(std::int64_t dueMs, std::function<void()> fn) {
  const Token t = next_++;
  wakes_.emplace(std::make_pair(dueMs, t), std::move(fn));
  dueOf_[t] = dueMs;
  return t;
}

void ManualScheduler::Cancel(Token token) {
  if (posted_.erase(token)) return;
  auto it = dueOf_.find(token);
  if (it == dueOf_.end()) return;
  wakes_.erase(std::make_pair(it->second, token));
  dueOf_.erase(it);
}

void ManualScheduler::RunPosted() {
  while (!posted_.empty()) {
    auto fn = std::move(posted_.begin()->second);
    posted_.erase(posted_.begin());
    fn();
  }
}

void ManualScheduler::Advance(std::int64_t ms) {
  const std::int64_t end = now_ + ms;
  RunPosted();
  while (!wakes_.empty() && wakes_.begin()->first.first <= end) {
    auto it = wakes_.begin();
    now_ = std::max(now_, it->first.first);
    auto fn = std::move(it->second);
    dueOf_.erase(it->first.second);
    wakes_.erase(it);
    fn();
    RunPosted();
  }
  now_ = std::max(now_, end);  // a nested Advance may have gone further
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
  handler();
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
