#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/scheduler.h"
#include "view/view_window.h"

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

TEST(Scheduler, PostedMessagesRunBeforeDueTimers) {
  ManualScheduler clock;
  std::vector<std::string> log;
  GameTimer t(clock);
  t.SetHandler([&] {
    log.push_back("tick");
    clock.Post([&] { log.push_back("posted by tick"); });
  });
  t.SetInterval(10);
  clock.Post([&] { log.push_back("posted"); });
  clock.Advance(20);
  EXPECT_EQ(log, (std::vector<std::string>{"posted", "tick", "posted by tick", "tick",
                                           "posted by tick"}));
}

TEST(InstanceLock, OnlyOneHolderAndTheMarkGoesWithIt) {
  const std::string name = "marupeko-test-" + std::to_string(::getpid());
  {
    InstanceLock first(name);
    ASSERT_TRUE(first.Held());
    InstanceLock second(name);
    EXPECT_FALSE(second.Held());
    EXPECT_FALSE(second.Unavailable());
  }
  InstanceLock again(name);
  EXPECT_TRUE(again.Held());
  std::remove(InstanceLock::PathFor(name).c_str());
}

TEST(View, ShiftAndScrollKeepTheWindowOnTheBoard) {
  struct Case {
    const char* what;
    ViewWindow start;
    int scroll;
    std::int32_t squareCount;
    ViewWindow expected;
    bool redraw;
  };
  const std::vector<Case> cases = {
      {"quarter step forward", {0, 7, 0}, +1, 109, {0, 7, 1}, false},
      {"forward into the next square", {0, 7, 3}, +1, 109, {1, 8, 0}, true},
      {"two quarters carry", {4, 11, 2}, +2, 109, {5, 12, 0}, true},
      {"back a quarter", {4, 11, 2}, -1, 109, {4, 11, 1}, false},
      {"back across a square", {4, 11, 0}, -1, 109, {3, 10, 3}, true},
      {"back at the board's start changes nothing", {0, 7, 0}, -1, 109, {0, 7, 0}, false},
      {"forward with the last square in the window changes nothing",
       {101, 108, 0},
       +1,
       109,
       {101, 108, 0},
       false},
      {"forward at the end stops at quarter 3", {100, 107, 2}, +2, 109, {100, 107, 3}, false},
      {"no move", {3, 10, 1}, 0, 109, {3, 10, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewWindow v = c.start;
    EXPECT_EQ(ScrollView(v, c.scroll, c.squareCount), c.redraw);
    EXPECT_EQ(v, c.expected);
  }
  ViewWindow v{100, 107, 0};
  EXPECT_FALSE(ShiftView(v, +1, 109));  // viewLast = squareCount - 2: refused
  EXPECT_EQ(v, (ViewWindow{100, 107, 0}));
}

TEST(View, SpriteLeftEdges) {
  const ViewWindow v{4, 11, 0};
  EXPECT_EQ(SpriteLeft(6, 0, v), 175);
  EXPECT_EQ(SpriteLeft(11, 3, v), 635);  // ends at column 684, inside the 720-pixel strip
  EXPECT_EQ(SpriteLeft(1, 0, ViewWindow{0, 7, 0}), 95);
  EXPECT_EQ(SpriteLeft(3, 0, v), -1);
  EXPECT_EQ(SpriteLeft(12, 0, v), -1);
}

TEST(View, CameraPans) {
  struct Case {
    const char* what;
    ViewWindow start;
    std::int32_t target;
    std::vector<ViewWindow> ticks;  // the window after each tick; arrival on the last
  };
  const std::vector<Case> cases = {
      {"already there: one tick", {0, 7, 0}, 0, {{0, 7, 0}}},
      {"from one square past", {5, 12, 0}, 4, {{4, 11, 2}, {4, 11, 0}}},
      {"from one square before", {3, 10, 0}, 4, {{3, 10, 2}, {4, 11, 0}}},
      {"odd quarter ends on a whole square", {4, 11, 3}, 4, {{4, 11, 1}, {4, 11, 0}}},
      {"odd quarter past the target", {5, 12, 1}, 4, {{4, 11, 3}, {4, 11, 1}, {4, 11, 0}}},
      {"a target below the board stops at its start", {1, 8, 0}, -1, {{0, 7, 2}, {0, 7, 0}}},
      {"a target past the end stops where the view can go",
       {99, 106, 0},
       103,
       {{99, 106, 2}, {100, 107, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewWindow v = c.start;
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      const bool arrived = CameraStep(v, c.target, 109);
      EXPECT_EQ(v, c.ticks[i]) << "tick " << i;
      EXPECT_EQ(arrived, i + 1 == c.ticks.size()) << "tick " << i;
    }
  }
}

}  // namespace
}  // namespace marupeko
