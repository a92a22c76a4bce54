// SPDX-License-Identifier: GPL-3.0-or-later
// The game's core over the default data set, on a manual clock, drawing to a
// recording screen: no window, no Qt.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/data/race_data.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "recording_services.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif

namespace marupeko {

class CoreTest : public ::testing::Test {
 public:
  static constexpr std::uint32_t kSeed = 1217;

  void SetUp() override {
    game = std::make_unique<Game>(CoreServices{clock, random, sound}, screen, screen);
    game->TakeRaceData(LoadRaceData(GAME_DATA_DIR));
    ASSERT_TRUE(game->CanStartRace());
    screen.calls.clear();
  }
  void TearDown() override {
    if (HasFailure()) std::printf("core test failed with random seed %u\n", random.seed());
    if (game) {
      EXPECT_EQ(game->session.depth.Reentries(), 0);
    }
    game.reset();
    EXPECT_TRUE(clock.Idle()) << "a timer or posted message outlived the game";
  }

  // The core's own state, for tests of its steps to set a race up midway.
  RaceState& state() { return game->session.State(); }
  Session& session() { return game->session; }

  ManualScheduler clock;
  GameRandom random{kSeed};
  RecordingSound sound;
  RecordingScreen screen;
  std::unique_ptr<Game> game;
};

}  // namespace marupeko
