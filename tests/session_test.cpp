// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "core/race/messages.h"
#include "core/race/race_setup.h"

namespace marupeko {
namespace {

using SessionTest = CoreTest;

// Send runs the UM_EFFECT handler before it returns, while Post only queues it, so the posted
// effect is handled after the Timer3 handler has returned.
TEST_F(SessionTest, ASentMessageIsHandledAtOnceAPostedOneAfterTheHandler) {
  std::vector<std::string> log;
  session().Handle(UM_EFFECT, [&](std::int64_t w, std::int64_t l) {
    log.push_back("effect " + std::to_string(w) + " " + std::to_string(l));
  });
  session().Timer3.SetHandler([&] {
    session().Post(UM_EFFECT, 1, 2);
    session().Send(UM_EFFECT, 3, 4);
    log.push_back("tick returns");
    // An interval of 0 stops Timer3, so the one 1000 ms advance runs the tick exactly once.
    session().Timer3.SetInterval(0);
  });
  clock.Advance(1000);  // Timer3 starts with an interval of 1000 ms
  EXPECT_EQ(log, (std::vector<std::string>{"effect 3 4", "tick returns", "effect 1 2"}));
}

// The race is running and 300 ms in, so its own timers are live; the test then queues a message
// and arms several timers, so LeaveRace has something to cancel in each of them.
TEST_F(SessionTest, LeavingARaceStopsEveryTimerAndDropsWhatItPosted) {
  game->StartRace();
  clock.Advance(300);
  session().Post(UM_TURN, 0, 0);
  session().Timer2.SetInterval(10);
  session().Timer3.SetHandler([] {});
  session().SlotTimer.SetHandler([] {});
  session().SlotTimer.SetInterval(50);
  session().WaitNext.SetHandler([] {});
  session().WaitNext.SetInterval(1300);
  game->LeaveRace();
  EXPECT_EQ(session().PendingMessages(), 0u);
  // Checked over every timer the session lists, not only the ones armed above, so a timer added
  // later is covered too.
  for (const GameTimer* t : session().Timers()) {
    EXPECT_EQ(t->Interval(), 0);
    EXPECT_FALSE(t->Running());
  }
  // An idle clock means nothing stays scheduled that could fire after the race has gone.
  EXPECT_TRUE(clock.Idle());
  EXPECT_EQ(screen.calls.back(), "slot hide");
}

TEST_F(SessionTest, AnErrorThatEscapesAHandlerStopsTheRaceFirst) {
  game->StartRace();
  session().Post(UM_TURN, 0, 0);
  session().WaitNext.SetHandler([] {});
  session().WaitNext.SetInterval(1300);
  session().Timer2.SetHandler([] { throw std::runtime_error("a broken tick"); });
  session().Timer2.SetInterval(10);
  // The posted message comes first, then the opening's steps; the camera's
  // tick throws and the error goes on to whoever shows it.
  session().Handle(UM_TURN, [](std::int64_t, std::int64_t) {});
  EXPECT_THROW(clock.Advance(10), std::runtime_error);
  for (const GameTimer* t : session().Timers()) EXPECT_FALSE(t->Running());
  EXPECT_EQ(session().PendingMessages(), 0u);
  EXPECT_TRUE(clock.Idle());  // the tick cannot come back to throw again
  // The session's depth counter must be back at 0 once the exception has unwound every handler, or
  // the next call would start at a nonzero depth.
  EXPECT_EQ(session().depth.Depth(), 0);
}

// Destroying the game must take its posted message and timers off the shared clock, which outlives
// it.
TEST_F(SessionTest, AGameThatGoesTakesWhatItPostedAndTimedWithIt) {
  game->StartRace();
  session().Post(UM_TURN, 0, 0);
  ASSERT_FALSE(clock.Idle());
  game.reset();
  EXPECT_TRUE(clock.Idle());
  // Nothing is asserted here; the advance only runs what is left on the clock, and anything left
  // would call into the destroyed game.
  clock.Advance(10000);  // nothing left to call into the game that is gone
}

// StartRace rewrites the name, stamina, speed and arrow of each label from the templates, but
// leaves the stamina colour, the distance and the control.
TEST_F(SessionTest, SetupShowsTheTemplatesAndKeepsWhatTheLastRaceLeftOnTheLabels) {
  state().labels[0].staminaColour = LabelColour::Red;  // as a last race may leave them
  state().labels[1].distance = "7";
  state().players[1].control = Control::Computer;
  state().templates[0].name = "まる";
  game->StartRace();
  const auto shown = [&](int player) {
    const PlayerLabels& l = state().labels[std::size_t(player)];
    return l.name + " " + l.stamina + " " + l.speed + " " + l.arrow + " " + l.distance;
  };
  EXPECT_EQ(shown(0), "まる 78 10 2 100");    // (100 / 40) x 5; arrow row 1 shows as 2
  EXPECT_EQ(shown(1), "キランデ 80 30 1 7");  // (100 / 30) x 10
  EXPECT_EQ(state().labels[0].staminaColour, LabelColour::Red);
  EXPECT_EQ(state().players[1].control, Control::Computer);
  EXPECT_EQ(state().portrait[0], state().roles[0][SpriteRole::Ordinary]);
  const std::vector<std::string>& calls = screen.calls;
  // The "7" left on player 2's distance also reaches the screen, not only the state.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "labels 1 キランデ 80 30 1 7"), calls.end());
}

TEST_F(SessionTest, AStartShowsTheLabelsStripPortraitsReelAndThenTheLog) {
  game->StartRace();
  std::vector<std::string> calls = screen.Take();
  ASSERT_GT(calls.size(), 3u);
  // The tiles call carries arguments this test does not pin down, so only its prefix is checked
  // before the whole sequence is compared.
  EXPECT_EQ(calls[3].substr(0, 6), "tiles ");
  calls[3] = "tiles";
  const RaceState& s = state();
  auto image = [](std::int32_t i) { return " #" + std::to_string(i); };
  EXPECT_EQ(calls,
            (std::vector<std::string>{
                "slot hide", "labels 0 サポル 78 10 2 100",
                "labels 1 キランデ 80 30 1 100", "tiles", "save 0 95,30", "save 1 95,60",
                "sprite 0" + image(s.roles[0][SpriteRole::Walk]) + " 95,30",
                "sprite 1" + image(s.roles[1][SpriteRole::Walk]) + " 95,60",
                "portrait 0" + image(s.roles[0][SpriteRole::Ordinary]),
                "portrait 1" + image(s.roles[1][SpriteRole::Ordinary]), "view 0", "reel from 30",
                "log 0"}));
}

// Each seed builds a fresh game whose constructor fills the reel and draws it: reelNext at top 0,
// then the three cells at 30, 60 and 90, shown from offset 30 so that the hidden next digit sits
// above the window.
TEST(SlotReel, IsFilledOnceFromTheSeedAndShownWithItsCellsInPlace) {
  ManualScheduler clock;
  RecordingSound sound;
  RecordingScreen screen;
  for (std::uint32_t seed : {1u, 2u, 1217u}) {
    SCOPED_TRACE(seed);
    GameRandom random(seed);
    screen.calls.clear();
    Game game(CoreServices{clock, random, sound}, screen, screen);
    const SlotReelState& r = game.State().reel;
    for (std::int32_t digit : {r.reelNext, r.reel[0], r.reel[1], r.reel[2]}) {
      EXPECT_GE(digit, 0);
      EXPECT_LT(digit, 6);
    }
    auto digit = [](std::int32_t image, int top) {
      return "digit #" + std::to_string(image) + " at " + std::to_string(top);
    };
    EXPECT_EQ(screen.calls, (std::vector<std::string>{digit(r.reelNext, 0), digit(r.reel[0], 30),
                                                      digit(r.reel[1], 60), digit(r.reel[2], 90),
                                                      "reel from 30"}));
    EXPECT_EQ(r.reelOffset, 30);
    EXPECT_EQ(r.reelDst, (Rect{0, 0, 30, 90}));
    GameRandom again(seed);  // the same seed gives the same reel
    Game replay(CoreServices{clock, again, sound}, screen, screen);
    EXPECT_EQ(replay.State().reel.reel, r.reel);
    EXPECT_EQ(replay.State().reel.reelNext, r.reelNext);
  }
}

// The expected speeds fit (100 / interval) x step with the division truncated first, e.g. 100 / 30
// = 3, then 3 x 15 = 45, where multiplying first would give 1500 / 30 = 50. An interval above 100
// truncates to 0, and an interval of 0 gives 0.
TEST(RaceSetup, RotationSpeedDividesFirst) {
  struct Case {
    std::int32_t interval, step, speed;
  };
  for (const Case& c : std::vector<Case>{{50, 5, 10}, {30, 15, 45}, {101, 30, 0}, {0, 5, 0}}) {
    SCOPED_TRACE(std::to_string(c.interval) + " / " + std::to_string(c.step));
    EXPECT_EQ(RotationSpeed(c.interval, c.step), c.speed);
  }
}

}  // namespace
}  // namespace marupeko
