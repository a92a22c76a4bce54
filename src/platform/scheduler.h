// Time as a service: every timer and posted message of the game runs on a
// Scheduler, so the same game code runs on Qt's event loop and, in tests, on
// a manual clock that a test advances.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace marupeko {

class Scheduler {
 public:
  using Token = std::uint64_t;
  virtual ~Scheduler() = default;
  virtual std::int64_t NowMs() const = 0;
  // Runs `fn` once the current handler has returned, before any due timer
  // (as a window's message queue has it).
  virtual Token Post(std::function<void()> fn) = 0;
  // Runs `fn` once at `dueMs` (or as soon after as the loop allows).
  virtual Token WakeAt(std::int64_t dueMs, std::function<void()> fn) = 0;
  // Forgets a posted call or a wake-up that has not run yet.
  virtual void Cancel(Token token) = 0;
};

// For tests: nothing happens until Advance() moves the clock; then posted
// messages and due timers run in order, each timer at its own due time.
class ManualScheduler : public Scheduler {
 public:
  std::int64_t NowMs() const override { return now_; }
  Token Post(std::function<void()> fn) override;
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) override;
  void Cancel(Token token) override;

  // Moves the clock forward by `ms`, running everything that falls due.
  void Advance(std::int64_t ms);
  // Runs posted messages only (the clock stays).
  void RunPosted();
  bool Idle() const { return posted_.empty() && wakes_.empty(); }
  // When the next wake-up falls due; -1 when none is waiting.
  std::int64_t NextDueMs() const { return wakes_.empty() ? -1 : wakes_.begin()->first.first; }

 private:
  std::int64_t now_ = 0;
  Token next_ = 1;
  std::multimap<std::pair<std::int64_t, Token>, std::function<void()>> wakes_;
  std::map<Token, std::int64_t> dueOf_;
  std::map<Token, std::function<void()>> posted_;
};

// Counts how deep the game is inside its own handlers. Every timer tick,
// posted message and command from the window comes in through Run(). The game
// never waits: nothing it calls runs an event loop, so nothing can come in
// while a handler runs. Anything that does is counted and reported.
class HandlerDepth {
 public:
  void Run(const std::function<void()>& handler);
  int Depth() const { return depth_; }
  int Reentries() const { return reentries_; }
  // Called for each handler that came in while another one ran.
  void OnReentry(std::function<void()> report) { report_ = std::move(report); }
  // Called when an outermost handler has returned normally: what it changed
  // is shown once, not at every step on the way.
  void OnSettle(std::function<void()> settle) { settle_ = std::move(settle); }

 private:
  int depth_ = 0;
  int reentries_ = 0;
  std::function<void()> report_;
  std::function<void()> settle_;
};

// A window timer with the game's rules: it runs while its interval is not 0
// and it has a handler; setting a new interval or a handler starts it afresh;
// it repeats, each tick measured from when the last one was due.
class GameTimer {
 public:
  // Ticks come in through `depth` when one is given.
  explicit GameTimer(Scheduler& scheduler, int intervalMs = 0, HandlerDepth* depth = nullptr)
      : scheduler_(scheduler), interval_(intervalMs), depth_(depth) {}
  ~GameTimer();
  GameTimer(const GameTimer&) = delete;
  GameTimer& operator=(const GameTimer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  void SetHandler(std::function<void()> handler);
  void ClearHandler() { SetHandler(nullptr); }
  bool HasHandler() const { return bool(handler_); }
  bool Running() const { return token_ != 0; }

 private:
  void Restart();
  void Arm(std::int64_t due);
  void Fire(std::int64_t due);

  Scheduler& scheduler_;
  int interval_;
  HandlerDepth* depth_;
  std::function<void()> handler_;
  Scheduler::Token token_ = 0;
  std::uint64_t generation_ = 0;  // tells a stale wake from the current one
};

}  // namespace marupeko
