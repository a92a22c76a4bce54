// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"

namespace marupeko {
namespace {

using OpeningTest = CoreTest;

TEST_F(OpeningTest, StepsRunOnTheirTimelineAndHandTheFirstTurnToPlayerOne) {
  state().speech[1][3] = "";  // an empty line still takes its place in the log
  game->StartRace();
  // The first step 300 ms after the start, each later one the last step's delay after it.
  const std::vector<std::int64_t> delays = {300, 200, 200,  1800, 200, 200,  1800,
                                            200, 200, 1000, 200,  200, 1000, 1000};
  std::vector<std::size_t> footsteps;  // heard by the end of each step
  for (std::size_t step = 0; step < delays.size(); ++step) {
    SCOPED_TRACE(step);
    clock.Advance(delays[step] - 1);
    ASSERT_EQ(game->opening.ScriptPos(), std::int32_t(step));
    clock.Advance(1);
    ASSERT_EQ(game->opening.ScriptPos(), std::int32_t(step + 1));
    footsteps.push_back(sound.played.size());
  }
  // Each on the second and fourth quarter step of its walker (steps 1, 4, 7, 10).
  EXPECT_EQ(footsteps, (std::vector<std::size_t>{0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4}));
  for (const PlayerRecord& p : state().players) {
    EXPECT_EQ(p.square, 2);
    EXPECT_EQ(p.quarter, 0);
  }
  const auto& speech = state().speech;
  EXPECT_EQ(state().log,
            (std::vector<std::string>{speech[0][4], "", speech[0][2], speech[1][1], speech[0][0]}));
  // Two footsteps each, after the second and the fourth quarter step.
  EXPECT_EQ(sound.played, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(state().current, 0);
  EXPECT_FALSE(session().Timer1.Running());
  EXPECT_FALSE(session().Timer1.HasHandler());
  // The last step posted UM_TURN: the camera pans to player 1, already in
  // place, and arrives on its first tick.
  EXPECT_EQ(session().Timer2.Interval(), 10);
  clock.Advance(10);
  EXPECT_EQ(game->camera.Target(), 0);
  EXPECT_EQ(session().Timer2.Interval(), 0);
  EXPECT_EQ(state().view, (ViewWindow{0, 7, 0}));
}

TEST_F(OpeningTest, EveryStepTakesTheSpritesOffSavesBothBackgroundsThenDrawsBoth) {
  game->StartRace();
  screen.calls.clear();
  const std::string walk1 = std::to_string(state().roles[0][SpriteRole::Walk + 1]);
  const std::string stand2 = std::to_string(state().roles[1][SpriteRole::Walk]);
  clock.Advance(300);  // player 1 takes a quarter step
  EXPECT_EQ(screen.Take(),
            (std::vector<std::string>{"restore 0 95,30", "restore 1 95,60", "save 0 115,30",
                                      "save 1 95,60", "sprite 0 #" + walk1 + " 115,30",
                                      "sprite 1 #" + stand2 + " 95,60", "view 0"}));
  clock.Advance(200);  // a second step
  screen.calls.clear();
  clock.Advance(200);  // player 1 speaks: the log is shown once, when the tick is over
  const std::string walk2 = std::to_string(state().roles[0][SpriteRole::Walk + 2]);
  EXPECT_EQ(screen.Take(),
            (std::vector<std::string>{"restore 0 135,30", "restore 1 95,60", "save 0 135,30",
                                      "save 1 95,60", "sprite 0 #" + walk2 + " 135,30",
                                      "sprite 1 #" + stand2 + " 95,60", "view 0", "log 1"}));
}

TEST_F(OpeningTest, ARaceStartedAgainMidwayStartsTheOpeningFromTheBeginning) {
  game->StartRace();
  clock.Advance(300 + 200 + 200 + 100);  // player 1 has spoken
  ASSERT_EQ(state().log.size(), 1u);
  game->StartRace();
  EXPECT_TRUE(state().log.empty());
  EXPECT_EQ(game->opening.ScriptPos(), 0);
  EXPECT_EQ(state().players[0].square, 1);
  EXPECT_EQ(state().players[0].quarter, 0);
  clock.Advance(300);
  EXPECT_EQ(game->opening.ScriptPos(), 1);
}

}  // namespace
}  // namespace marupeko
