// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/scheduler.h"

namespace marupeko {
namespace {

TEST(Timer, RunsOnlyWithAnIntervalAndAHandler) {
  ManualScheduler clock;
  std::vector<std::int64_t> ticks;
  GameTimer t(clock, 1000);  // an interval but no handler: does nothing
  clock.Advance(5000);
  EXPECT_FALSE(t.Running());
  t.SetHandler([&] { ticks.push_back(clock.NowMs()); });  // takes effect at once
  clock.Advance(2500);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{6000, 7000}));
  t.SetInterval(0);
  clock.Advance(5000);
  EXPECT_EQ(ticks.size(), 2u);
  EXPECT_FALSE(t.Running());
}

TEST(Timer, NewIntervalRetimesAndTheSameLeavesItAlone) {
  ManualScheduler clock;
  std::vector<std::int64_t> ticks;
  GameTimer t(clock);
  t.SetHandler([&] { ticks.push_back(clock.NowMs()); });
  t.SetInterval(100);
  clock.Advance(150);
  t.SetInterval(100);  // unchanged: next tick still at 200
  clock.Advance(60);
  t.SetInterval(300);  // re-timed from now (210): next at 510
  clock.Advance(400);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{100, 200, 510}));
}

TEST(Timer, AHandlerCanReplaceItselfAndStopItsTimer) {
  ManualScheduler clock;
  std::vector<std::string> log;
  GameTimer t(clock);
  t.SetInterval(300);
  t.SetHandler([&] {
    log.push_back("first@" + std::to_string(clock.NowMs()));
    t.SetInterval(200);
    t.SetHandler([&] {
      log.push_back("second@" + std::to_string(clock.NowMs()));
      t.SetInterval(0);
      t.ClearHandler();
    });
  });
  clock.Advance(2000);
  EXPECT_EQ(log, (std::vector<std::string>{"first@300", "second@500"}));
}

// A scheduler whose next wake-up comes late, as a busy event loop delivers it.
class HiccupScheduler : public ManualScheduler {
 public:
  Token WakeCall(std::int64_t dueMs, Call::Fn fn, void* self, std::uint64_t a,
                 std::uint64_t b) override {
    return ManualScheduler::WakeCall(dueMs + std::exchange(lateMs, 0), fn, self, a, b);
  }
  std::int64_t lateMs = 0;
};

TEST(Timer, ALateTickDoesNotStretchTheRhythm) {
  struct Case {
    const char* what;
    std::int64_t late;
    std::vector<std::int64_t> ticks;
  };
  const std::vector<Case> cases = {
      {"on time", 0, {100, 200, 300, 400}},
      {"30 ms late: the next tick is due from when this one was due", 30, {130, 200, 300, 400}},
      {"more than an interval late: made up once, not for every tick missed", 250, {350, 350, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HiccupScheduler clock;
    std::vector<std::int64_t> ticks;
    GameTimer t(clock);
    t.SetHandler([&] { ticks.push_back(clock.NowMs()); });
    clock.lateMs = c.late;
    t.SetInterval(100);
    clock.Advance(c.ticks.back());
    EXPECT_EQ(ticks, c.ticks);
  }
}

TEST(PacedScheduler, GameTimeRunsAtTheRateAndALateTickIsMadeUpUnlessItWasAStall) {
  struct Case {
    const char* what;
    int rate;
    std::int64_t stall;                // wall ms added before the first tick runs
    std::vector<std::int64_t> wallMs;  // when each tick ran
  };
  const std::vector<Case> cases = {
      {"on time", 1, 0, {100, 200, 300, 400}},
      {"at rate 4 the wall clock between ticks shrinks", 4, 0, {25, 50, 75, 100}},
      {"30 ms late: the next tick on time", 1, 30, {130, 200, 300, 400}},
      {"180 ms late: the tick missed is made up at once", 1, 180, {280, 280, 300, 400}},
      {"a stall of 5 s: waited out, nothing skipped", 1, 5000, {5100, 5200, 5300, 5400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::int64_t wall = 0;
    PacedScheduler clock([&] { return wall; });
    clock.SetRate(c.rate);
    std::vector<std::int64_t> gameMs, wallMs;
    GameTimer t(clock);
    t.SetHandler([&] {
      gameMs.push_back(clock.NowMs());
      wallMs.push_back(wall);
    });
    t.SetInterval(100);
    for (std::int64_t stall = c.stall; gameMs.size() < 4; stall = 0) {
      wall += clock.WallMsToNext() + stall;
      clock.RunDue();
    }
    EXPECT_EQ(gameMs, (std::vector<std::int64_t>{100, 200, 300, 400}))
        << "every tick, on game time";
    EXPECT_EQ(wallMs, c.wallMs);
    t.SetInterval(0);
  }
}

TEST(PacedScheduler, RealTimeHoldsTheRateAtOneAndGameTimeNeverJumps) {
  std::int64_t wall = 0;
  PacedScheduler clock([&] { return wall; });
  clock.SetRate(4);
  wall = 100;
  EXPECT_EQ(clock.NowMs(), 400);
  clock.KeepRealTime(true);
  EXPECT_EQ(clock.Rate(), 1);
  EXPECT_EQ(clock.ChosenRate(), 4);
  wall = 200;
  EXPECT_EQ(clock.NowMs(), 500);
  clock.KeepRealTime(false);
  wall = 210;
  EXPECT_EQ(clock.NowMs(), 540);
  clock.SetRate(1);
  wall = 220;
  EXPECT_EQ(clock.NowMs(), 550);
}

// Held (a pause): game time stands whatever the wall clock does, nothing
// runs, and it goes on from where it stood; caught up at once, it goes on
// from where the run ended.
TEST(PacedScheduler, HeldGameTimeStandsAndCatchingUpMovesItOn) {
  std::int64_t wall = 0;
  PacedScheduler clock([&] { return wall; });
  int ticks = 0;
  GameTimer t(clock);
  t.SetHandler([&] { ++ticks; });
  t.SetInterval(10);
  clock.SetRate(4);
  wall = 10;
  clock.RunDue();
  EXPECT_EQ(ticks, 4);
  clock.Hold(true);
  EXPECT_EQ(clock.WallMsToNext(), -1);
  wall = 1000;
  clock.RunDue();
  EXPECT_EQ(clock.NowMs(), 40);
  EXPECT_EQ(ticks, 4);
  clock.Hold(false);
  wall = 1005;
  clock.RunDue();
  EXPECT_EQ(clock.NowMs(), 60);
  EXPECT_EQ(ticks, 6);
  clock.RunDueBy(500);
  EXPECT_EQ(ticks, 50);
  wall = 1010;
  EXPECT_EQ(clock.NowMs(), 520);
}

// Limited (a race over a network waiting for the other side's mark): game
// time follows the wall clock up to the limit and no further, waits there
// without counting it a stall, and catches up at once when the limit moves;
// let go, it goes on from where it stood.
TEST(PacedScheduler, ALimitStopsGameTimeAndAMovedOneCatchesUp) {
  std::int64_t wall = 0;
  PacedScheduler clock([&] { return wall; });
  int changes = 0;
  clock.OnChange([&] { ++changes; });
  int ticks = 0;
  GameTimer t(clock);
  t.SetHandler([&] { ++ticks; });
  t.SetInterval(10);
  clock.SetLimit(35);
  wall = 100;
  clock.RunDue();
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(clock.NowMs(), 35);
  EXPECT_EQ(clock.WallMsToNext(), -1) << "nothing is due before the limit moves";
  wall = 2000;  // far past what would be a stall
  const int before = changes;
  clock.SetLimit(1500);
  EXPECT_GT(changes, before) << "the driver hears the limit moved";
  clock.RunDue();
  EXPECT_EQ(ticks, 150);
  EXPECT_EQ(clock.NowMs(), 1500);
  clock.SetLimit(Scheduler::kNoLimit);
  EXPECT_EQ(clock.NowMs(), 1500);
  wall = 2010;
  clock.RunDue();
  EXPECT_EQ(clock.NowMs(), 1510);
  EXPECT_EQ(ticks, 151);

  // Let go by a tick of its own, after a long wait at the limit: the run
  // ends at that tick instead of making up the wait, and goes on from it.
  clock.SetLimit(1535);
  t.SetHandler([&] {
    if (++ticks == 153) clock.SetLimit(Scheduler::kNoLimit);
  });
  wall = 9000;
  clock.RunDue();
  EXPECT_EQ(ticks, 153);
  EXPECT_EQ(clock.NowMs(), 1530);
  wall = 9010;
  clock.RunDue();
  EXPECT_EQ(clock.NowMs(), 1540);
  EXPECT_EQ(ticks, 154);

  ManualScheduler manual;
  GameTimer m(manual);
  int manualTicks = 0;
  m.SetHandler([&] { ++manualTicks; });
  m.SetInterval(10);
  manual.SetLimit(25);
  manual.Advance(100);
  EXPECT_EQ(manualTicks, 2);
  EXPECT_EQ(manual.NowMs(), 25);
  manual.SetLimit(Scheduler::kNoLimit);
  manual.Advance(5);
  EXPECT_EQ(manualTicks, 3);
}

TEST(Scheduler, PostedMessagesRunBeforeDueTimersAndCanBeCancelled) {
  ManualScheduler clock;
  std::vector<std::string> log;
  GameTimer t(clock);
  t.SetHandler([&] {
    log.push_back("tick");
    clock.Post([&] { log.push_back("posted by tick"); });
  });
  t.SetInterval(10);
  clock.Post([&] { log.push_back("posted"); });
  const Scheduler::Token cancelled = clock.Post([&] { log.push_back("cancelled"); });
  clock.Cancel(cancelled);
  clock.Advance(20);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "tick", "posted by tick", "tick",
                                           "posted by tick"}));
}

TEST(Scheduler, WakeUpsRunByDueTimeThenInTheOrderSetAndCancelledOnesNever) {
  // More wake-ups than the queue first makes room for, set out of order,
  // several due together, some cancelled: the first due, the last due and
  // ones between.
  ManualScheduler clock;
  std::vector<std::string> log;
  std::vector<Scheduler::Token> tokens;
  const std::int64_t dues[] = {50, 10, 30, 10, 70, 30, 20, 90, 10, 60, 5, 30, 80, 40, 100, 30};
  for (std::size_t i = 0; i < std::size(dues); ++i) {
    const std::string name = std::to_string(dues[i]) + "#" + std::to_string(i);
    tokens.push_back(clock.WakeAt(dues[i], [&log, name] { log.push_back(name); }));
  }
  for (std::size_t i : {10u, 14u, 5u, 8u}) clock.Cancel(tokens[i]);
  // A posted call that is cancelled leaves nothing waiting; one posted
  // after it runs.
  clock.Cancel(clock.Post([&] { log.push_back("cancelled post"); }));
  clock.Post([&] { log.push_back("post"); });
  clock.Advance(45);
  clock.WakeAt(45, [&] { log.push_back("45 set late"); });
  clock.WakeAt(90, [&] { log.push_back("90 set late"); });
  clock.Advance(100);
  EXPECT_EQ(log, (std::vector<std::string>{"post", "10#1", "10#3", "20#6", "30#2", "30#11", "30#15",
                                           "40#13", "45 set late", "50#0", "60#9", "70#4", "80#12",
                                           "90#7", "90 set late"}));
  EXPECT_TRUE(clock.Idle());
}

TEST(HandlerDepth, CountsAHandlerThatComesInWhileAnotherRuns) {
  ManualScheduler clock;
  HandlerDepth depth;
  int reported = 0;
  depth.OnReentry([&] { ++reported; });
  GameTimer fast(clock, 10, &depth), slow(clock, 0, &depth);
  std::vector<int> depths;
  fast.SetHandler([&] { depths.push_back(depth.Depth()); });
  slow.SetHandler([&] {
    depths.push_back(depth.Depth());
    clock.Advance(10);  // as if the handler ran an event loop: the fast tick comes in
  });
  slow.SetInterval(15);
  clock.Advance(10);
  EXPECT_EQ(depth.Reentries(), 0);  // one tick on its own
  clock.Advance(5);
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(depth.Reentries(), 1);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(depth.Depth(), 0);
  fast.SetInterval(0);
  slow.SetInterval(0);
}

}  // namespace
}  // namespace marupeko
