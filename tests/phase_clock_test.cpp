// SPDX-License-Identifier: GPL-3.0-or-later
// The race's phase, its game clock at a rate and chance that can be kept:
// the same race comes out on any clock, at any rate, through any stall, and
// from a kept chance.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/data/race_data.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/null_screen.h"
#include "core/race/pace.h"
#include "core/race/roster.h"
#include "recording_services.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif

namespace marupeko {
namespace {

// Writes down everything a race does that matters: each phase with its game
// time, each stop of the reel, each landing and the result.
class Transcript : public RaceObserver {
 public:
  explicit Transcript(const Scheduler& clock) : clock_(clock) {}
  // Players written 1 and 2.
  void SlotOpened(int player) override { Write("slot " + std::to_string(player + 1)); }
  void Landed(const LandingEvent& landing, const RaceState& race) override {
    const PlayerRecord& p = race.players[std::size_t(landing.player)];
    Write("landed " + std::to_string(landing.player + 1) + " on " + std::to_string(p.square));
  }
  void ResultShown(int winner, std::int64_t) override {
    Write("winner " + std::to_string(winner + 1));
  }
  void PhaseChanged(Phase phase) override {
    if (phase == Phase::Idle || phase == Phase::Opening) raceStart_ = clock_.NowMs();
    phases.push_back({phase, clock_.NowMs() - raceStart_});
    Write(PhaseName(phase));
  }
  void ReelStopped(const ReelStop& stop, const RaceState&) override {
    stops.push_back(stop);
    Write("stop " + std::to_string(stop.player + 1) + " after " + std::to_string(stop.moves) +
          " moves: " + std::to_string(stop.digit));
  }

  struct Entry {
    Phase phase;
    std::int64_t gameMs;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::string text;
  std::vector<Entry> phases;
  std::vector<ReelStop> stops;

 private:
  // Game time from the race's start: when a race starts is the caller's.
  void Write(const std::string& what) {
    text += std::to_string(clock_.NowMs() - raceStart_) + " " + what + "\n";
  }
  const Scheduler& clock_;
  std::int64_t raceStart_ = 0;
};

// A game on the default data set with a given clock; both players are the
// computer unless a test says otherwise.
struct Table {
  explicit Table(Scheduler& clock, std::uint32_t seed = 7,
                 const RaceData& data = LoadRaceData(GAME_DATA_DIR))
      : random(seed) {
    game = std::make_unique<Game>(CoreServices{clock, random, sound}, screen, screen);
    game->TakeRaceData(data);
    for (int p = 0; p < kPlayers; ++p) SetControl(*game, p, Control::Computer);
    transcript = std::make_unique<Transcript>(clock);
    game->session.observer = transcript.get();
  }
  Phase phase() const { return game->session.CurrentPhase(); }

  GameRandom random;
  NullSound sound;
  NullScreen screen;
  std::unique_ptr<Game> game;
  std::unique_ptr<Transcript> transcript;
};

// Runs the manual clock from one due event to the next until `done`.
bool RunManual(ManualScheduler& clock, const std::function<bool()>& done) {
  for (int i = 0; i < 1'000'000 && !done(); ++i) {
    if (clock.NextDueMs() < 0) return false;
    clock.Advance(clock.NextDueMs() - clock.NowMs());
  }
  return done();
}

// A wall clock the test moves, driving a paced scheduler as the window's
// event loop does: to the next due time, plus whatever a stall adds.
struct FakeWall {
  std::int64_t ms = 0;
  PacedScheduler clock{[this] { return ms; }};
  // Runs until `done`; `between` runs before each wake-up and may move the
  // wall clock further (a stall) or change the rate.
  bool RunUntil(const std::function<bool()>& done, const std::function<void()>& between = {}) {
    for (int i = 0; i < 1'000'000 && !done(); ++i) {
      const std::int64_t wait = clock.WallMsToNext();
      if (wait < 0) return false;
      ms += wait;
      if (between) between();
      clock.RunDue();
    }
    return done();
  }
  // Runs everything due up to wall time `at`, and the clock stands there.
  void RunTo(std::int64_t at) {
    for (std::int64_t wait = clock.WallMsToNext(); wait >= 0 && ms + wait < at;
         wait = clock.WallMsToNext()) {
      ms += wait;
      clock.RunDue();
    }
    ms = at;
    clock.RunDue();
  }
};

TEST(Phase, AWholeRaceGoesThroughItsPhasesOnThePaceTable) {
  ManualScheduler clock;
  // A short race: every square plain, the goal three squares on.
  RaceData data = LoadRaceData(GAME_DATA_DIR);
  std::vector<Square>& squares = data.board.board.squares;
  for (std::size_t i = 2; i < squares.size(); ++i) squares[i].kind = SquareKind::Normal;
  squares[4].kind = SquareKind::Goal1;
  Table t(clock, 7, data);
  t.game->StartRace();
  ASSERT_TRUE(RunManual(clock, [&] { return t.phase() == Phase::Result; }));

  const int opening = kPace.openingStart + 8 * kPace.openingStep + 2 * kPace.openingLongLine +
                      3 * kPace.openingLine;
  ASSERT_EQ(opening, 8500);
  using P = Phase;
  const std::vector<Transcript::Entry> expected = {
      {P::Idle, 0},
      {P::Opening, 0},
      {P::CameraPan, 8500},  // the opening's last step hands player 1 the turn
      {P::ComputerSpinning, 8510},
      {P::ReelStopping, 11510},  // a second's wait and two seconds of spin
      {P::SlotHiding, 11670},    // the next digit has entered: a 5
      {P::Walking, 11670},       // in the same step
      {P::LandingPause, 13190},  // the goal, two squares on: eight ticks of 190 ms
      {P::CameraPan, 14490},     // 1300 ms later
      {P::ComputerSpinning, 14530},
      {P::ReelStopping, 17530},
      {P::SlotHiding, 17600},  // a 2
      {P::Walking, 17600},
      {P::LandingPause, 19120},  // player 2 at the goal too
      {P::ResultDelay, 20420},   // both are in
      {P::Result, 23420},
  };
  EXPECT_EQ(t.transcript->phases, expected) << t.transcript->text;
}

TEST(Phase, APersonsSlotWaitsSpinsAndStopsThroughTheInputDoor) {
  ManualScheduler clock;
  Table t(clock);
  SetControl(*t.game, 0, Control::Person);
  t.game->StartRace();
  ASSERT_TRUE(RunManual(clock, [&] { return t.phase() == Phase::SlotWaitingForPerson; }));
  EXPECT_FALSE(t.game->ClickBoard()) << "no pause to end";
  clock.Advance(5000);
  EXPECT_EQ(t.phase(), Phase::SlotWaitingForPerson) << "a person's slot waits";
  ASSERT_TRUE(t.game->ClickSlotButton());
  EXPECT_EQ(t.phase(), Phase::ReelSpinning);
  const int interval = t.game->State().players[0].spinInterval;
  clock.Advance(10 * interval);
  EXPECT_EQ(t.game->reel.SpinMoves(), 10);
  ASSERT_TRUE(t.game->ClickSlotButton());
  EXPECT_EQ(t.phase(), Phase::ReelStopping);
  EXPECT_FALSE(t.game->ClickSlotButton()) << "a third press finds no handler";
  ASSERT_TRUE(RunManual(clock, [&] { return t.phase() == Phase::LandingPause; }));
  ASSERT_EQ(t.transcript->stops.size(), 1u);
  EXPECT_EQ(t.transcript->stops[0].moves, 10);
  EXPECT_TRUE(t.transcript->stops[0].byPerson);
  ASSERT_TRUE(t.game->ClickBoard());
  EXPECT_EQ(t.phase(), Phase::CameraPan);
  t.game->LeaveRace();
  EXPECT_EQ(t.phase(), Phase::Idle);
}

// Three races between two computers on `clock`, driven by `run`.
std::string ThreeRaces(Scheduler& clock,
                       const std::function<bool(const std::function<bool()>&)>& run) {
  Table t(clock);
  for (int race = 0; race < 3; ++race) {
    t.game->StartRace();
    if (!run([&] { return t.phase() == Phase::Result; })) return "stuck";
  }
  t.game->LeaveRace();
  return t.transcript->text;
}

TEST(GameClock, AnyRateAndAnyStallGiveTheSameRaces) {
  ManualScheduler manual;
  const std::string expected = ThreeRaces(
      manual, [&](const std::function<bool()>& done) { return RunManual(manual, done); });
  ASSERT_NE(expected, "stuck");

  struct Case {
    const char* what;
    std::uint32_t seed;  // of the switches and stalls, not of the race
  };
  for (const Case& c : {Case{"rate switched and stalls at random", 1},
                        Case{"another sequence of switches and stalls", 2}}) {
    SCOPED_TRACE(c.what);
    FakeWall wall;
    std::mt19937 chance(c.seed);
    const std::string got = ThreeRaces(wall.clock, [&](const std::function<bool()>& done) {
      return wall.RunUntil(done, [&] {
        switch (chance() % 40) {
          case 0:
            wall.clock.SetRate(wall.clock.ChosenRate() == 1 ? 4 : 1);
            break;
          case 1:
            wall.ms += 120;  // a short stall: made up at once
            break;
          case 2:
            wall.ms += 5000;  // a long one: waited out
            break;
          default:
            break;
        }
      });
    });
    EXPECT_EQ(got, expected);
  }
}

TEST(GameClock, RateFourPlaysAComputersRaceInAQuarterOfTheWallTime) {
  std::int64_t wallAt[2] = {0, 0};
  std::string transcripts[2];
  for (int i = 0; i < 2; ++i) {
    FakeWall wall;
    wall.clock.SetRate(i == 0 ? 1 : 4);
    transcripts[i] = ThreeRaces(
        wall.clock, [&](const std::function<bool()>& done) { return wall.RunUntil(done); });
    wallAt[i] = wall.ms;
  }
  EXPECT_EQ(transcripts[1], transcripts[0]);
  EXPECT_LE(double(wallAt[1]), 0.27 * double(wallAt[0])) << wallAt[1] << " of " << wallAt[0];
}

TEST(GameClock, APersonsReelRunsInRealTimeAndTheComputersTurnAtTheRate) {
  for (int pressMs : {700, 1234}) {
    int moves[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
      const int rate = i == 0 ? 1 : 4;
      SCOPED_TRACE("rate " + std::to_string(rate) + ", stop pressed after " +
                   std::to_string(pressMs) + " ms");
      FakeWall wall;
      wall.clock.SetRate(rate);
      Table t(wall.clock);  // a person against the computer
      SetControl(*t.game, 0, Control::Person);
      t.game->StartRace();
      ASSERT_TRUE(wall.RunUntil([&] { return t.phase() == Phase::SlotWaitingForPerson; }));
      EXPECT_EQ(wall.clock.Rate(), rate);
      ASSERT_TRUE(t.game->ClickSlotButton());
      EXPECT_EQ(wall.clock.Rate(), 1) << "held while the reel runs";
      wall.RunTo(wall.ms + pressMs);
      ASSERT_TRUE(t.game->ClickSlotButton());
      EXPECT_EQ(wall.clock.Rate(), 1) << "held until the stop takes effect";
      ASSERT_TRUE(wall.RunUntil([&] { return t.phase() == Phase::Walking; }));
      EXPECT_EQ(wall.clock.Rate(), rate) << "the chosen rate again at once";
      ASSERT_EQ(t.transcript->stops.size(), 1u);
      moves[i] = t.transcript->stops[0].moves;

      // The computer's turn that follows runs at the chosen rate throughout,
      // its reel's stop included: only a person's reel keeps real time.
      std::vector<Phase> slowed;
      bool computerStopping = false;
      ASSERT_TRUE(wall.RunUntil(
          [&] { return t.phase() == Phase::LandingPause && t.game->State().current == 1; },
          [&] {
            if (t.game->State().current != 1) return;
            computerStopping = computerStopping || t.phase() == Phase::ReelStopping;
            if (wall.clock.Rate() != rate) slowed.push_back(t.phase());
          }));
      EXPECT_TRUE(computerStopping) << "the computer's reel stop was waited through";
      ASSERT_EQ(t.transcript->stops.size(), 2u);
      EXPECT_FALSE(t.transcript->stops[1].byPerson);
      for (Phase p : slowed) ADD_FAILURE() << "the computer's " << PhaseName(p) << " ran at x1";
    }
    EXPECT_EQ(moves[1], moves[0]);
    EXPECT_GT(moves[0], 0);
  }
}

TEST(Chance, KeptChancePlaysTheSameRacesAgain) {
  ManualScheduler clock;
  Table t(clock);
  auto race = [&] {
    t.transcript->text.clear();
    t.game->StartRace();
    EXPECT_TRUE(RunManual(clock, [&] { return t.phase() == Phase::Result; }));
    return t.transcript->text;
  };
  const ChanceState kept = t.game->Chance();
  std::vector<std::string> first;
  ChanceState third;
  for (int i = 0; i < 3; ++i) {
    first.push_back(race());
    if (i == 2) third = t.game->ChanceAtStart();
  }
  EXPECT_NE(first[0], first[1]);
  ASSERT_TRUE(t.game->RestoreChance(kept));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(race(), first[std::size_t(i)]) << "race " << i + 1;
  ASSERT_TRUE(t.game->RestoreChance(third));
  EXPECT_EQ(race(), first[2]) << "the third race on its own";
  t.game->LeaveRace();
}

TEST(Chance, AStateThatDoesNotReadChangesNothing) {
  ManualScheduler clock;
  Table t(clock);
  const ChanceState now = t.game->Chance();
  ChanceState bad[4] = {now, now, now, now};
  bad[0].engine = "not an engine";
  bad[1].engine = now.engine + " 12";
  bad[2].reel[1] = 6;
  bad[3].reelOffset = 0;
  for (const ChanceState& b : bad) {
    EXPECT_FALSE(t.game->RestoreChance(b));
    EXPECT_EQ(t.game->Chance(), now);
  }
}

}  // namespace
}  // namespace marupeko
