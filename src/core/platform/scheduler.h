// SPDX-License-Identifier: GPL-3.0-or-later
// Time as a service: every timer and posted message of the game runs on a
// Scheduler, so the same game code runs on Qt's event loop and, in tests, on
// a manual clock that a test advances.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace marupeko {

// A call the scheduler makes: a plain function with its object and two
// numbers. The game's timers and messages schedule these, so a tick
// allocates nothing.
struct Call {
  using Fn = void (*)(void* self, std::uint64_t a, std::uint64_t b);
  Fn fn = nullptr;
  void* self = nullptr;
  std::uint64_t a = 0, b = 0;
  void operator()() const { fn(self, a, b); }
};

class Scheduler {
 public:
  using Token = std::uint64_t;
  virtual ~Scheduler() = default;
  virtual std::int64_t NowMs() const = 0;
  // Runs `call` once the current handler has returned, before any due timer
  // (as a window's message queue has it).
  Token Post(Call call) { return PostCall(call.fn, call.self, call.a, call.b); }
  // Runs `call` once at `dueMs` (or as soon after as the loop allows).
  Token WakeAt(std::int64_t dueMs, Call call) {
    return WakeCall(dueMs, call.fn, call.self, call.a, call.b);
  }
  // What the two above come to, the call in its parts: they are handed over
  // in registers, where a call as a whole would go through memory.
  virtual Token PostCall(Call::Fn fn, void* self, std::uint64_t a, std::uint64_t b) = 0;
  virtual Token WakeCall(std::int64_t dueMs, Call::Fn fn, void* self, std::uint64_t a,
                         std::uint64_t b) = 0;
  // The same for any function; keeping it may allocate.
  virtual Token Post(std::function<void()> fn) = 0;
  virtual Token WakeAt(std::int64_t dueMs, std::function<void()> fn) = 0;
  // Forgets a posted call or a wake-up that has not run yet.
  virtual void Cancel(Token token) = 0;
  // The race asks for game time to run at the wall clock's pace (a person's
  // reel runs), or lets it run at the chosen rate again. Clocks without a
  // wall clock behind them have nothing to do.
  virtual void KeepRealTime(bool /*keep*/) {}
  // When the next wake-up falls due; -1 when none is waiting.
  virtual std::int64_t NextDueMs() const = 0;
  // Runs at once, without waiting for a wall clock, everything due by
  // `gameMs`, each call at its own game time; game time then goes on from
  // there. A race caught up from its journal gets to its moment this way.
  virtual void RunDueBy(std::int64_t gameMs) = 0;
  // The game clock stands while held (a pause): no wake-up and no posted
  // call runs, and game time does not go on until it is let go.
  virtual void Hold(bool held) = 0;
  // Game time goes no further than `gameMs` until the limit moves: what is
  // due by then runs, nothing later (a race over a network waits here for
  // the other side's "nothing from me before" mark). kNoLimit lets it go.
  static constexpr std::int64_t kNoLimit = INT64_MAX;
  virtual void SetLimit(std::int64_t gameMs) = 0;
};

// The queue of posted calls and wake-ups behind every scheduler, on game
// time: posted calls run before any due wake-up (as a window's message queue
// has it), wake-ups in the order they fall due and, when two fall due
// together, in the order they were set. Nothing is ever dropped or reordered,
// so the same calls give the same run on any clock.
class EventQueue {
 public:
  using Token = Scheduler::Token;
  EventQueue() = default;
  ~EventQueue();
  EventQueue(EventQueue&& other) noexcept { Swap(other); }
  EventQueue& operator=(EventQueue&& other) noexcept {
    Swap(other);
    return *this;
  }

  // The game time of the wake-up that runs, or the time last run up to.
  std::int64_t Now() const { return now_; }
  Token Post(Call call) { return AddPosted(call); }
  Token WakeAt(std::int64_t dueMs, Call call) { return AddWake(dueMs, call); }
  Token Post(std::function<void()> fn) { return AddPosted(Keep(std::move(fn))); }
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) {
    return AddWake(dueMs, Keep(std::move(fn)));
  }
  void Cancel(Token token);
  // Runs posted calls only (the clock stays).
  void RunPosted() {
    if (livePosted_ > 0 && !held_) RunPostedCalls();
  }
  // Runs everything that falls due up to `gameMs`, each wake-up at its own
  // due time with the calls it posts after it; the clock ends at `gameMs`.
  // A call may run it again from inside: nested runs go on from where the
  // outer one was.
  // Never past the limit, which a call may move while the run goes on.
  void RunUntil(std::int64_t gameMs) {
    RunPosted();
    while (wakeCount_ > 0 && wakes_[wakeCount_ - 1].due <= std::min(gameMs, limit_)) {
      if (held_) return;
      const Entry& next = wakes_[--wakeCount_];
      const Call call = next.call;
      now_ = std::max(now_, next.due);
      call();
      RunPosted();
    }
    now_ = std::max(now_, std::min(gameMs, limit_));  // a nested run may have gone further
  }
  // Runs wake-ups in order, each with the calls it posts, until `done()`
  // holds once every wake-up due at that moment has run, nothing is left, or
  // the next falls due after `limitMs`; true when done() held. The same run
  // as RunUntil to each next due time in turn, checked in between, without
  // the round trip.
  template <typename Done>
  bool RunUntilDone(Done&& done, std::int64_t limitMs) {
    RunPosted();
    for (;;) {
      const bool moment = wakeCount_ == 0 || wakes_[wakeCount_ - 1].due > now_;
      if (moment && done()) return true;
      if (wakeCount_ == 0 || wakes_[wakeCount_ - 1].due > std::min(limitMs, limit_)) return false;
      const Entry& next = wakes_[--wakeCount_];
      const Call call = next.call;
      now_ = std::max(now_, next.due);
      call();
      RunPosted();
    }
  }
  // Moves the clock to `gameMs` when that is later, running nothing.
  void MoveTo(std::int64_t gameMs) { now_ = std::max(now_, std::min(gameMs, limit_)); }
  // No run goes past `gameMs` (Scheduler::SetLimit); the clock stays where
  // it is when it is there already.
  void SetLimit(std::int64_t gameMs) { limit_ = gameMs; }
  std::int64_t Limit() const { return limit_; }
  // While held nothing runs and the clock stays (a paused game); a run
  // under way stops after the call that held it.
  void Hold(bool held) { held_ = held; }
  bool Held() const { return held_; }
  bool HasPosted() const { return livePosted_ > 0; }
  bool Idle() const { return livePosted_ == 0 && wakeCount_ == 0; }
  // When the next wake-up falls due; -1 when none is waiting.
  std::int64_t NextDueMs() const { return wakeCount_ == 0 ? -1 : wakes_[wakeCount_ - 1].due; }

 private:
  // A call with its token. The game keeps a handful scheduled at once (a
  // wake-up for each running timer, a posted message or two), so plain
  // lists beat a heap or a tree: a wake-up is put in its place in a sorted
  // list and a cancelled one taken out at once. Once the lists have grown to
  // what the game keeps scheduled at once, nothing allocates.
  struct Entry {
    std::int64_t due;  // -1 for a posted call
    Token token;       // 0 once cancelled; later tokens were set later
    Call call;
  };

  void Swap(EventQueue& other) noexcept;
  Token AddPosted(Call call) {
    const Token token = serial_++;
    posted_.push_back(Entry{-1, token, call});
    ++livePosted_;
    return token;
  }
  Token AddWake(std::int64_t dueMs, Call call) {
    // After every wake-up due by then, those set earlier for the same time
    // included: those due by then move up one, from the end due first. The
    // game keeps one or two wake-ups waiting, the one ticking fast due
    // first, so few or none move.
    if (wakeCount_ == wakeRoom_) return AddWakeGrowing(dueMs, call.fn, call.self, call.a, call.b);
    const Token token = serial_++;
    PutWake(Entry{dueMs, token, call});
    return token;
  }
  // Puts a wake-up in its place when there is room for it.
  void PutWake(const Entry& entry) {
    std::size_t at = wakeCount_++;
    for (; at > 0 && wakes_[at - 1].due <= entry.due; --at) wakes_[at] = wakes_[at - 1];
    wakes_[at] = entry;
  }
  // A call of a function kept on the heap until it has run or was cancelled:
  // running the call lets the function go.
  static Call Keep(std::function<void()> fn);
  static void RunKept(void* kept, std::uint64_t, std::uint64_t);
  // Forgets a call that has not run.
  static void Drop(Entry& entry);
  // Makes room and adds the wake-up: the call comes in its parts, so that
  // the usual way above needs no room of its own for it.
  Token AddWakeGrowing(std::int64_t dueMs, Call::Fn fn, void* self, std::uint64_t a,
                       std::uint64_t b);
  void RunPostedCalls();

  std::int64_t now_ = 0;
  std::int64_t limit_ = INT64_MAX;
  bool held_ = false;
  Token serial_ = 1;
  // Wake-ups, the first wakeCount_ of the list, the one due first last: on
  // (due, token), latest first. The list only grows.
  std::vector<Entry> wakes_;
  std::size_t wakeCount_ = 0;
  std::size_t wakeRoom_ = 0;  // the list's size
  // Posted calls in the order posted, from postedHead_; a cancelled one
  // stays, with token 0, until its turn or until none is left to run.
  std::vector<Entry> posted_;
  std::size_t postedHead_ = 0;
  std::size_t livePosted_ = 0;
};

// For tests: nothing happens until Advance() moves the clock; then posted
// messages and due timers run in order, each timer at its own due time.
class ManualScheduler : public Scheduler {
 public:
  using Scheduler::Post;
  using Scheduler::WakeAt;
  std::int64_t NowMs() const override { return queue_.Now(); }
  Token PostCall(Call::Fn fn, void* self, std::uint64_t a, std::uint64_t b) override {
    return queue_.Post(Call{fn, self, a, b});
  }
  Token WakeCall(std::int64_t dueMs, Call::Fn fn, void* self, std::uint64_t a,
                 std::uint64_t b) override {
    return queue_.WakeAt(dueMs, Call{fn, self, a, b});
  }
  Token Post(std::function<void()> fn) override { return queue_.Post(std::move(fn)); }
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) override {
    return queue_.WakeAt(dueMs, std::move(fn));
  }
  void Cancel(Token token) override { queue_.Cancel(token); }

  // Moves the clock forward by `ms`, running everything that falls due.
  void Advance(std::int64_t ms) { queue_.RunUntil(queue_.Now() + ms); }
  // Runs posted messages only (the clock stays).
  void RunPosted() { queue_.RunPosted(); }
  // Runs due timers and messages in order until `done()` holds between two
  // moments of game time, or nothing is left before `limitMs`: what calling
  // Advance to each next due time comes to, for a driver that plays whole
  // phases. True when done() held.
  template <typename Done>
  bool RunUntilDone(Done&& done, std::int64_t limitMs) {
    return queue_.RunUntilDone(std::forward<Done>(done), limitMs);
  }
  bool Idle() const { return queue_.Idle(); }
  std::int64_t NextDueMs() const override { return queue_.NextDueMs(); }
  void RunDueBy(std::int64_t gameMs) override { queue_.RunUntil(std::max(gameMs, queue_.Now())); }
  void Hold(bool held) override { queue_.Hold(held); }
  void SetLimit(std::int64_t gameMs) override { queue_.SetLimit(gameMs); }
  std::int64_t Limit() const { return queue_.Limit(); }

 private:
  EventQueue queue_;
};

// Game time that a wall clock drives at a rate: at rate 4 the race's
// intervals, tick order and game time are those of rate 1, and only the wall
// clock between two ticks shrinks. While the race asks for real time (a
// person's reel runs) the rate is 1 whatever was chosen.
//
// A late wake-up is run at its own game time, and so is every one after it:
// nothing is dropped or run out of order, so a race plays the same however
// busy the machine is, and a tick that came late does not stretch the rhythm.
// Only a stall longer than kMaxLateMs of game time is not made up: the game
// clock waits for it, and the race goes on from the first wake-up it missed.
//
// The owner drives it: RunDue() whenever WallMsToNext() has passed, and
// again after OnChange() says the next due time may have moved.
class PacedScheduler : public Scheduler {
 public:
  static constexpr std::int64_t kMaxLateMs = 250;

  // `wallNowMs` reads the wall clock, in milliseconds.
  explicit PacedScheduler(std::function<std::int64_t()> wallNowMs);

  using Scheduler::Post;
  using Scheduler::WakeAt;
  std::int64_t NowMs() const override;
  Token PostCall(Call::Fn fn, void* self, std::uint64_t a, std::uint64_t b) override;
  Token WakeCall(std::int64_t dueMs, Call::Fn fn, void* self, std::uint64_t a,
                 std::uint64_t b) override;
  Token Post(std::function<void()> fn) override;
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) override;
  void Cancel(Token token) override;
  void KeepRealTime(bool keep) override;
  std::int64_t NextDueMs() const override { return queue_.NextDueMs(); }
  void RunDueBy(std::int64_t gameMs) override;
  void Hold(bool held) override;
  // While limited, game time follows the wall clock up to the limit and
  // catches up at once when the limit moves on: the wait is not a stall.
  void SetLimit(std::int64_t gameMs) override;

  // The rate the player chose: game milliseconds in one wall millisecond.
  void SetRate(int rate);
  int ChosenRate() const { return chosenRate_; }
  // The rate the game clock runs at now: 0 while held.
  int Rate() const { return queue_.Held() ? 0 : keepRealTime_ ? 1 : chosenRate_; }

  // Runs what is due by the wall clock's now.
  void RunDue();
  // Wall milliseconds until something is due: 0 when posted calls wait,
  // -1 when nothing waits at all.
  std::int64_t WallMsToNext() const;
  // Called when the next due time may have changed (outside RunDue).
  void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  std::int64_t GameAt(std::int64_t wallMs) const;
  // Game time keeps its place at the wall clock's now; later wall time counts
  // at the current rate.
  void Reanchor();
  void Changed();
  // Game time goes on from where the queue stands, at the wall clock's now.
  void GoOnFromHere();
  // A run ends: a limit let go during it goes now.
  void EndRun();

  std::function<std::int64_t()> wall_;
  EventQueue queue_;
  std::int64_t anchorWall_ = 0;
  std::int64_t anchorGame_ = 0;
  // Game time never goes back, but for a limit set below a reading taken
  // between handlers (SetLimit).
  mutable std::int64_t lastNow_ = 0;
  int chosenRate_ = 1;
  bool keepRealTime_ = false;
  int running_ = 0;
  bool releaseAfterRun_ = false;
  std::function<void()> changed_;
};

// Counts how deep the game is inside its own handlers. Every timer tick,
// posted message and command from the window comes in through Run(). The game
// never waits: nothing it calls runs an event loop, so nothing can come in
// while a handler runs. Anything that does is counted and reported.
class HandlerDepth {
 public:
  template <typename Handler>
  void Run(Handler&& handler) {
    Enter();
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
    if (depth_ == 1 && settleAsked_) Settle();
  }
  int Depth() const { return depth_; }
  int Reentries() const { return reentries_; }
  // Called for each handler that came in while another one ran.
  void OnReentry(std::function<void()> report) { report_ = std::move(report); }
  // Called when an exception escapes a handler, before it goes on to the
  // caller: the game stops its timers, so one whose handler throws cannot
  // throw again and again.
  void OnEscape(std::function<void()> stop) { escape_ = std::move(stop); }
  // Called when an outermost handler that asked for it (SettleLater) has
  // returned normally: what it changed is shown once, not at every step on
  // the way.
  void OnSettle(std::function<void()> settle) { settle_ = std::move(settle); }
  void SettleLater() { settleAsked_ = true; }

 private:
  void Enter() {
    if (depth_ > 0) Reenter();
    ++depth_;
  }
  void Reenter();
  void Settle();

  int depth_ = 0;
  bool settleAsked_ = false;
  int reentries_ = 0;
  std::function<void()> report_;
  std::function<void()> escape_;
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
  // The handler `Member` of `object`, called directly: the race's own
  // timers tick thousands of times a race.
  template <auto Member, typename T>
  void SetHandler(T* object) {
    SetDirect([](void* o) { (static_cast<T*>(o)->*Member)(); }, object);
  }
  void ClearHandler() { SetHandler(nullptr); }
  bool HasHandler() const { return hasHandler_; }
  bool Running() const { return token_ != 0; }

 private:
  // A member function and its object, or any function kept.
  struct Handler {
    void (*direct)(void*) = nullptr;
    void* object = nullptr;
    std::function<void()> kept;
    explicit operator bool() const { return direct || kept; }
    void operator()() const {
      if (direct)
        direct(object);
      else
        kept();
    }
  };
  void SetDirect(void (*direct)(void*), void* object);
  void Restart();
  void Arm(std::int64_t due);
  void Fire(std::int64_t due);
  static void Wake(void* self, std::uint64_t due, std::uint64_t generation);

  Scheduler& scheduler_;
  int interval_;
  HandlerDepth* depth_;
  Handler handler_;
  // A handler that replaces the one running takes its place once that one
  // has returned; until then it waits here (HasHandler tells of it at once).
  Handler replacement_;
  bool replaced_ = false;
  bool hasHandler_ = false;
  int firing_ = 0;
  Scheduler::Token token_ = 0;
  std::uint64_t generation_ = 0;  // tells a stale wake from the current one
};

}  // namespace marupeko
