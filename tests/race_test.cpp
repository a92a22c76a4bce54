// SPDX-License-Identifier: GPL-3.0-or-later
// The race on the core: walks, landings, square effects, the turn order, the
// slot reel and the result, on the default data set and a manual clock.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/race/landing.h"
#include "core/race/messages.h"
#include "core/race/null_screen.h"
#include "core/race/race_setup.h"
#include "core/race/result.h"
#include "core/race/roster.h"
#include "core/race/turn.h"
#include "core/race/walk.h"
#include "core_fixture.h"
#include "run_until.h"

namespace marupeko {
namespace {

class RaceTest : public CoreTest {
 public:
  void SetUp() override {
    CoreTest::SetUp();
    session().Run([this] { SetupRace(session(), game->board); });
    // Every square plain and silent, the goal where the default board has it.
    for (std::int32_t i = 2; i < state().squareCount; ++i) SetSquare(i, SquareKind::Normal, 0);
    SetSquare(kGoal, SquareKind::Goal1, 0);
    screen.calls.clear();
  }

  void SetSquare(std::int32_t i, std::int32_t kind, std::int32_t value, std::string text = "") {
    Square& q = state().squares[std::size_t(i)];
    q.kind = kind;
    q.value = value;
    q.text = std::move(text);
  }

  // Player `n` (1 or 2) has the turn on `square`, with the camera on it.
  void TurnOf(int n, std::int32_t square) {
    PlayerRecord& p = state().players[std::size_t(n - 1)];
    p.square = square;
    p.quarter = 0;
    state().view = ViewWindow{square - 2, square + 5, 0};
    state().current = n - 1;
    state().slotPlayer = n - 1;
  }

  // Sends UM_WALK as the reel or OnEffect does and runs the walk's ticks;
  // returns how many there were. The landing pause is left running.
  int WalkAndCount(int kind, std::int64_t count) {
    session().Run([&] { session().Send(UM_WALK, kind, count); });
    int ticks = 0;
    while (session().Timer1.Running()) {
      clock.Advance(session().Timer1.Interval());
      ++ticks;
    }
    return ticks;
  }

  // The landing pause runs out and its effect applies.
  void EndPause() {
    ASSERT_EQ(session().WaitNext.Interval(), 1300);
    clock.Advance(1300);
  }

  bool RunUntil(const std::function<bool()>& reached) { return marupeko::RunUntil(clock, reached); }

  // The screen calls since the last Take() that begin with `prefix`.
  std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& c : screen.Take())
      if (c.rfind(prefix, 0) == 0) found.push_back(c);
    return found;
  }

  // Stops whatever the test left running, as leaving the race does.
  void TearDown() override {
    if (game) game->LeaveRace();
    CoreTest::TearDown();
  }

  static constexpr std::int32_t kGoal = 102;
};

TEST_F(RaceTest, WalkLengthHalvesAHungryWalkButNeverBelowOneSquare) {
  for (std::int32_t digit = 1; digit <= 6; ++digit) {
    state().players[0].hungry = false;
    EXPECT_EQ(WalkLength(state(), 0, digit), digit * 4);
    state().players[0].hungry = true;
    EXPECT_EQ(WalkLength(state(), 0, digit), std::max(1, digit / 2) * 4) << digit;
  }
  EXPECT_EQ(WalkLength(state(), 2, 6), 4);
  EXPECT_EQ(WalkLength(state(), -1, 6), 4);
  // An advance square's value: at the board's bound, and past it (a board
  // read elsewhere), where four quarters a square would overflow.
  state().players[0].hungry = false;
  EXPECT_EQ(WalkLength(state(), 0, kMaxSquareValue), kMaxSquareValue * 4);
  EXPECT_EQ(WalkLength(state(), 0, 1'073'741'825),
            std::numeric_limits<std::int32_t>::max() / 4 * 4);
}

TEST_F(RaceTest, AForwardWalkOfThreeSquaresTakesTwelveTicksThreeStaminaAndSixFootsteps) {
  TurnOf(1, 10);
  state().players[0].stamina = 20;
  const int ticks = WalkAndCount(WalkKind::Forward, 3);
  EXPECT_EQ(ticks, 12);
  EXPECT_EQ(clock.NowMs(), 12 * 190);
  const PlayerRecord& p = state().players[0];
  EXPECT_EQ(p.square, 13);
  EXPECT_EQ(p.quarter, 0);
  EXPECT_EQ(p.stamina, 17);
  EXPECT_EQ(state().view.first, 11);
  EXPECT_EQ(sound.played, std::vector<int>(6, 0));  // サポル's footstep, twice a square
  EXPECT_EQ(p.frame, SpriteRole::Walk);
  EXPECT_EQ(state().players[1].frame, SpriteRole::Walk);
  EXPECT_EQ(state().labels[0].distance, "89");
  EXPECT_EQ(state().labels[1].distance, "101");  // player 2 is still on square 1
  EXPECT_EQ(state().labels[0].stamina, "17");
  EXPECT_EQ(state().labels[0].staminaColour, LabelColour::ButtonFace);
  EXPECT_TRUE(session().WaitNext.Running());
}

TEST_F(RaceTest, WalkKindsSetPaceDirectionAndFramesAndTheOtherPlayerIdles) {
  struct Case {
    int kind;
    int tickMs;
    std::int32_t squares, walked;
    std::vector<std::int32_t> frames;  // the walker's first frames
  };
  const Case cases[] = {
      {WalkKind::Forward, 190, 2, 2, {8, 9, 6, 7, 8}},
      {WalkKind::Bonus, 130, 2, 2, {13, 14, 11, 12, 13}},
      {WalkKind::Back, 160, 2, -2, {17, 16, 17, 16, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    game->LeaveRace();
    TurnOf(2, 20);
    state().players[1].stamina = 50;
    sound.played.clear();
    session().Run([&] { session().Send(UM_WALK, c.kind, c.squares); });
    EXPECT_EQ(state().players[1].frame, c.kind);
    EXPECT_EQ(state().players[0].frame, SpriteRole::Wait);
    std::vector<std::int32_t> frames, idle;
    std::vector<std::size_t> footsteps;
    for (int t = 0; t < 5; ++t) {
      clock.Advance(c.tickMs);
      frames.push_back(state().players[1].frame);
      idle.push_back(state().players[0].frame);
      footsteps.push_back(sound.played.size());
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(idle, (std::vector<std::int32_t>{2, 3, 4, 1, 2}));
    // A footstep on the second and fourth tick of every square.
    EXPECT_EQ(footsteps, (std::vector<std::size_t>{0, 1, 1, 2, 2}));
    EXPECT_EQ(state().players[0].square, 1);
    while (session().Timer1.Running()) clock.Advance(c.tickMs);
    EXPECT_EQ(state().players[1].square, 20 + c.walked);
    EXPECT_EQ(state().players[1].stamina, 48);
  }
}

TEST_F(RaceTest, HungerTurnsTheLabelRedStopsTheWalkAndIsWrittenOnce) {
  TurnOf(1, 10);
  state().players[0].stamina = 1;
  EXPECT_EQ(WalkAndCount(WalkKind::Forward, 4), 4);
  const PlayerRecord& p = state().players[0];
  EXPECT_EQ(p.square, 11);
  EXPECT_TRUE(p.hungry);
  EXPECT_EQ(p.stamina, 0);
  EXPECT_EQ(state().labels[0].staminaColour, LabelColour::Red);
  // The landing's three lines above the hunger line.
  ASSERT_EQ(state().log.size(), 4u);
  EXPECT_EQ(state().log[3], "腹減った～～(x x)");

  // Hungry at 0, a walk is halved and writes no second hunger line.
  EndPause();
  game->LeaveRace();
  TurnOf(1, 11);
  state().log.clear();
  EXPECT_EQ(WalkAndCount(WalkKind::Forward, 5), 8);
  EXPECT_EQ(p.stamina, 0);
  EXPECT_EQ(p.square, 13);
  EXPECT_EQ(state().labels[0].staminaColour, LabelColour::Red);
  EXPECT_EQ(state().log.size(), 3u);
}

TEST_F(RaceTest, AStaminaOfZeroAtTheStartEndsTheWalkAfterOneQuarterStepOnTheWholeSquare) {
  // The walk ends a quarter into square 10; the walker is put back on the
  // whole square the camera shows, drawn there at once, and lands on it:
  // square 10's lines, not square 11's advance.
  SetSquare(10, SquareKind::Normal, 0, "ここは10");
  SetSquare(11, SquareKind::Advance, 3, "ここは11");
  TurnOf(1, 10);
  state().players[0].stamina = 0;
  state().log.clear();
  EXPECT_EQ(WalkAndCount(WalkKind::Forward, 6), 1);
  const PlayerRecord& p = state().players[0];
  EXPECT_TRUE(p.hungry);
  EXPECT_EQ(p.square, 10);
  EXPECT_EQ(p.quarter, 0);
  EXPECT_EQ(state().view, (ViewWindow{8, 15, 1}));  // the camera a quarter on
  // Tile 2 of the strip, with no quarter: 2 * 80 + 15.
  EXPECT_EQ(p.x, 175);
  const std::vector<std::string> drawn = CallsOf("sprite 0 ");
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().substr(drawn.back().rfind(' ') + 1), "175,30");
  EXPECT_EQ(state().log, (std::vector<std::string>{"ここは10", "", "", "腹減った～～(x x)"}));
  EndPause();
  EXPECT_FALSE(session().Timer1.Running()) << "no advance walk from square 11";
  EXPECT_EQ(p.square, 10);
}

TEST_F(RaceTest, TheGoalEndsTheWalkFirstAndSecondFinishers) {
  TurnOf(1, 100);
  state().players[0].stamina = 2;  // runs out on the goal square too
  EXPECT_EQ(WalkAndCount(WalkKind::Forward, 5), 8);
  EXPECT_EQ(state().players[0].square, kGoal);
  EXPECT_EQ(state().players[0].state, PlayerState::FinishedFirst);
  ASSERT_GE(state().log.size(), 5u);
  EXPECT_EQ(state().log[0], "");  // the goal square's own text
  EXPECT_EQ(state().log[1], "やったー、ゴールイン");
  EXPECT_EQ(state().log[3], "やったー＼(^O^)／、ゴーール");
  EXPECT_EQ(state().log[4], "腹減った～～(x x)");
  EXPECT_EQ(state().portrait[0], state().roles[0][SpriteRole::Gladness]);
  game->LeaveRace();

  TurnOf(2, 99);
  state().players[1].stamina = 50;
  WalkAndCount(WalkKind::Forward, 6);
  EXPECT_EQ(state().players[1].square, kGoal);
  EXPECT_EQ(state().players[1].state, PlayerState::FinishedSecond);
}

TEST_F(RaceTest, EachSquareKindShowsItsPortraitAndLogLines) {
  struct Case {
    std::int32_t kind, value;
    int role;
    std::string message;
  };
  const Case cases[] = {
      {SquareKind::Back, 3, SpriteRole::Cry, "3 マス戻る"},
      {SquareKind::Stamina, 20, SpriteRole::Ordinary, "20 体力が上がった"},
      {SquareKind::Stamina, -5, SpriteRole::Ordinary, "-5 体力が上がった"},
      {SquareKind::Slot, 1, SpriteRole::Gladness, "スロットの回転がゆっくりになった"},
      {SquareKind::Normal, 0, SpriteRole::Ordinary, ""},
      {SquareKind::Rest, 0, SpriteRole::Sadness, "一回休み"},
      {SquareKind::Advance, 2, SpriteRole::Gladness, "さらに 2 マス進む"},
      {SquareKind::Start1, 0, SpriteRole::Ordinary, ""},
      {SquareKind::Start2, 0, SpriteRole::Ordinary, ""},
      {SquareKind::Goal2, 0, SpriteRole::Ordinary, ""},
      {SquareKind::Other, 0, SpriteRole::Ordinary, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " kind " + std::to_string(c.kind));
    game->LeaveRace();
    SetSquare(31, c.kind, c.value, "ここは31");
    TurnOf(2, 30);
    state().players[1].stamina = 50;
    state().log = {"older"};
    screen.calls.clear();
    WalkAndCount(WalkKind::Forward, 1);
    EXPECT_EQ(state().log, (std::vector<std::string>{"ここは31", c.message, "", "older"}));
    EXPECT_EQ(state().portrait[1], state().roles[1][std::size_t(c.role)]);
    const std::vector<std::string>& calls = screen.calls;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("log ", 0) == 0; }),
              1)
        << "the log is shown once, with its four lines";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "log 4"), calls.end());
    EXPECT_NE(
        std::find(calls.begin(), calls.end(), "portrait 1 #" + std::to_string(state().portrait[1])),
        calls.end());
  }
}

TEST_F(RaceTest, SlotSlowerChangesTheReelOfTheSlotsPlayer) {
  struct Case {
    std::int32_t step, interval, row, n;
    std::int32_t wantStep, wantInterval, wantRow;
  };
  const Case cases[] = {
      {15, 50, 0, 1, 10, 60, 0}, {10, 60, 0, 1, 5, 60, 0},  {5, 60, 0, 1, 5, 60, 0},
      {5, 55, 0, 1, 5, 65, 0},   {5, 55, 0, 3, 5, 65, 1},   {30, 70, 1, 3, 30, 70, 2},
      {15, 50, 1, 2, 15, 50, 2}, {15, 50, 2, 2, 15, 50, 2}, {15, 50, 0, 4, 15, 50, 0},
      {15, 50, 0, 0, 15, 50, 0},
  };
  for (const Case& c : cases) {
    PlayerRecord p;
    p.spinStep = c.step;
    p.spinInterval = c.interval;
    p.arrowRow = c.row;
    SlowSlot(p, c.n);
    EXPECT_EQ((std::vector<std::int32_t>{p.spinStep, p.spinInterval, p.arrowRow}),
              (std::vector<std::int32_t>{c.wantStep, c.wantInterval, c.wantRow}))
        << c.step << " " << c.interval << " " << c.row << " by " << c.n;
  }

  // On the board: the status labels are written again, even when nothing
  // changed (value 2 with the arrow on the bottom cell).
  for (const auto& [value, row, speed, arrow] :
       {std::tuple{1, 0, "10", "1"}, std::tuple{2, 2, "30", "3"}}) {
    game->LeaveRace();
    SetSquare(11, SquareKind::Slot, value);
    TurnOf(1, 10);
    state().players[0].stamina = 50;
    state().players[0].spinStep = 15;
    state().players[0].spinInterval = 50;
    state().players[0].arrowRow = row;
    WalkAndCount(WalkKind::Forward, 1);
    screen.calls.clear();
    EndPause();
    EXPECT_EQ(state().labels[0].speed, speed);
    EXPECT_EQ(state().labels[0].arrow, arrow);
    ASSERT_GE(screen.calls.size(), 2u);
    EXPECT_EQ(screen.calls[0].substr(0, 9), "labels 0 ");
    EXPECT_EQ(screen.calls[1].substr(0, 9), "labels 1 ");
  }
}

TEST_F(RaceTest, AStaminaSquareFeedsClearsHungerAndColoursTheLabel) {
  struct Case {
    std::int32_t stamina, value, want;
    LabelColour before, after;
  };
  const Case cases[] = {
      {0, 5, 5, LabelColour::Red, LabelColour::Yellow},
      {3, 7, 10, LabelColour::Yellow, LabelColour::ButtonFace},
      {0, 0, 0, LabelColour::Red, LabelColour::Red},
      {4, -6, -2, LabelColour::Yellow, LabelColour::Yellow},
      // The walk turns the label yellow below 10; feeding clears it above 9.
      {9, 1, 10, LabelColour::Yellow, LabelColour::ButtonFace},
      {4, 5, 9, LabelColour::Yellow, LabelColour::Yellow},
      // Fed past what an int holds: held there.
      {2'147'483'000, kMaxSquareValue, std::numeric_limits<std::int32_t>::max(),
       LabelColour::ButtonFace, LabelColour::ButtonFace},
  };
  for (const Case& c : cases) {
    game->LeaveRace();
    SetSquare(41, SquareKind::Stamina, c.value);
    TurnOf(1, 40);
    state().players[0].stamina = c.stamina + 1;  // the walk costs one
    state().players[0].hungry = c.stamina == 0;
    state().labels[0].staminaColour = LabelColour::ButtonFace;
    WalkAndCount(WalkKind::Forward, 1);
    EXPECT_EQ(state().labels[0].staminaColour, c.before) << "walked to " << c.stamina;
    EndPause();
    const PlayerRecord& p = state().players[0];
    EXPECT_EQ(p.stamina, c.want) << c.stamina << " + " << c.value;
    // Hunger goes once the player is above 0; fed to 0 or below it stays.
    EXPECT_EQ(p.hungry, c.stamina == 0 && c.want <= 0) << c.stamina << " + " << c.value;
    EXPECT_EQ(state().labels[0].stamina, std::to_string(c.want));
    EXPECT_EQ(state().labels[0].staminaColour, c.after) << c.stamina << " + " << c.value;
  }
}

TEST_F(RaceTest, BackAndAdvanceSquaresWalkOnWithoutANewTurnAndHungerHalvesOnlyTheAdvance) {
  SetSquare(13, SquareKind::Back, 3);
  SetSquare(10, SquareKind::Advance, 1);
  TurnOf(1, 10);
  state().players[0].stamina = 50;
  state().players[0].hungry = true;
  WalkAndCount(WalkKind::Forward, 6);  // hungry: 3 squares, onto the back square
  EXPECT_EQ(state().players[0].square, 13);
  EndPause();
  // Three squares back, hungry or not, onto the advance square.
  EXPECT_EQ(game->walk.Kind(), WalkKind::Back);
  EXPECT_EQ(game->walk.StepsLeft(), 12);
  while (session().Timer1.Running()) clock.Advance(160);
  EXPECT_EQ(state().players[0].square, 10);
  EXPECT_EQ(state().log[1], "さらに 1 マス進む");
  EndPause();
  EXPECT_EQ(game->walk.Kind(), WalkKind::Bonus);
  EXPECT_EQ(game->walk.StepsLeft(), 4);  // a hungry bonus of 1 still walks a square
  while (session().Timer1.Running()) clock.Advance(130);
  EXPECT_EQ(state().players[0].square, 11);
  EXPECT_EQ(state().current, 0);
  EndPause();  // a plain square: now the turn passes
  EXPECT_EQ(state().current, 1);
  EXPECT_TRUE(session().Timer2.Running());  // the camera goes to player 2
}

TEST_F(RaceTest, TheTurnOrderWithRestsAndFinishes) {
  using namespace PlayerState;
  struct Case {
    const char* what;
    std::int32_t current, one, two;  // current: the player's index
    std::int32_t wantCurrent, wantOne, wantTwo;
  };
  const Case cases[] = {
      {"both playing", 0, Playing, Playing, 1, Playing, Playing},
      {"the other rests", 0, Playing, Resting, 0, Playing, Playing},
      {"player 1 just rested", 0, Resting, Playing, 1, Resting, Playing},
      {"both resting", 0, Resting, Resting, 1, Playing, Playing},
      {"both resting, player 2 played", 1, Resting, Resting, 0, Playing, Playing},
      {"player 1 finished first, 2 resting", 0, FinishedFirst, Resting, 1, FinishedFirst, Playing},
      {"player 1 finished first, 2 plays on", 1, FinishedFirst, Playing, 1, FinishedFirst, Playing},
      {"player 2 finished first", 0, Playing, FinishedFirst, 0, Playing, FinishedFirst},
  };
  for (const Case& c : cases) {
    RaceState s;
    s.current = c.current;
    s.players[0].state = c.one;
    s.players[1].state = c.two;
    ChooseNextPlayer(s);
    EXPECT_EQ((std::vector<std::int32_t>{s.current, s.players[0].state, s.players[1].state}),
              (std::vector<std::int32_t>{c.wantCurrent, c.wantOne, c.wantTwo}))
        << c.what;
  }

  // On the board: player 1 rests; player 2 plays twice, then player 1.
  SetSquare(11, SquareKind::Rest, 0);
  TurnOf(1, 10);
  WalkAndCount(WalkKind::Forward, 1);
  EndPause();
  EXPECT_EQ(state().players[0].state, Resting);
  EXPECT_EQ(state().current, 1);
  game->LeaveRace();
  TurnOf(2, 20);
  WalkAndCount(WalkKind::Forward, 1);
  EndPause();
  EXPECT_EQ(state().current, 1);
  EXPECT_EQ(state().players[0].state, Playing);
  game->LeaveRace();
  TurnOf(2, 21);
  WalkAndCount(WalkKind::Forward, 1);
  EndPause();
  EXPECT_EQ(state().current, 0);
}

TEST_F(RaceTest, AClickOnTheBoardEndsTheLandingPauseOnlyWhileItRuns) {
  TurnOf(1, 10);
  game->ClickBoard();  // no pause: nothing happens
  EXPECT_EQ(state().current, 0);
  WalkAndCount(WalkKind::Forward, 1);
  const std::int64_t landed = clock.NowMs();
  clock.Advance(500);
  EXPECT_EQ(state().current, 0);
  game->ClickBoard();
  EXPECT_EQ(state().current, 1);
  EXPECT_FALSE(session().WaitNext.Running());
  EXPECT_FALSE(session().BoardClick);
  game->ClickBoard();  // the pause is over: a second click does nothing
  EXPECT_EQ(state().current, 1);
  EXPECT_LT(clock.NowMs() - landed, 1300);
}

TEST_F(RaceTest, TheSecondFinisherEndsTheRaceAndTheResultShowsThreeSecondsLater) {
  for (int winner : {1, 2}) {
    SCOPED_TRACE(winner);
    game->LeaveRace();
    state().players[std::size_t(winner - 1)].state = PlayerState::FinishedFirst;
    const int loser = 3 - winner;
    state().players[std::size_t(loser - 1)].state = PlayerState::Playing;
    TurnOf(loser, 100);
    state().players[std::size_t(loser - 1)].stamina = 50;
    WalkAndCount(WalkKind::Forward, 2);
    EXPECT_EQ(state().players[std::size_t(loser - 1)].state, PlayerState::FinishedSecond);
    EndPause();
    EXPECT_EQ(state().log.front(), "   しゅうりょう　　");
    EXPECT_EQ(state().log[1], "やったー、ゴールイン");
    EXPECT_FALSE(state().resultShown);
    EXPECT_EQ(session().Timer3.Interval(), 3000);
    clock.Advance(2999);
    EXPECT_FALSE(state().resultShown);
    clock.Advance(1);
    ASSERT_TRUE(state().resultShown);
    const RaceResultView& r = state().result;
    EXPECT_EQ(r.winner, winner - 1);
    const bool oneWins = winner == 1;
    EXPECT_EQ(r.left[0].text + r.left[1].text, oneWins ? "勝ち" : "負け");
    EXPECT_EQ(r.right[0].text + r.right[1].text, oneWins ? "負け" : "勝ち");
    EXPECT_TRUE(r.left[0].red && r.left[1].red);
    EXPECT_FALSE(r.right[0].red || r.right[1].red);
    EXPECT_EQ(r.left[0].at, (Point{40, 30}));
    EXPECT_EQ(r.left[1].at, (Point{40, 90}));
    EXPECT_EQ(r.right[0].at, (Point{400, 30}));
    EXPECT_EQ(r.right[1].at, (Point{400, 90}));
    EXPECT_EQ(r.portrait[0], state().roles[0][oneWins ? SpriteRole::Gladness : SpriteRole::Cry]);
    EXPECT_EQ(r.portrait[1], state().roles[1][oneWins ? SpriteRole::Cry : SpriteRole::Gladness]);
    EXPECT_EQ(r.portraitAt[0], (Point{100, 40}));
    EXPECT_EQ(r.portraitAt[1], (Point{280, 40}));
    EXPECT_TRUE(clock.Idle());  // nothing runs until the next race
    EXPECT_EQ(screen.calls.back(), "result " + std::to_string(winner - 1));
  }
  game->StartRace();
  EXPECT_FALSE(state().resultShown);
  EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), "clear result"),
            screen.calls.end());
}

// --- the slot reel ---

class SlotTest : public RaceTest {
 public:
  // Opens the slot of player 1 with these reel values.
  void Open(std::int32_t control, std::int32_t step, std::int32_t interval, std::int32_t row) {
    TurnOf(1, 10);
    ASSERT_TRUE(SetControl(*game, 0, control));
    PlayerRecord& p = state().players[0];
    p.spinStep = step;
    p.spinInterval = interval;
    p.arrowRow = row;
    p.stamina = 50;
    session().Run([&] { session().Send(UM_TURN, 1, 0); });
  }
};

TEST_F(SlotTest, OpeningShowsTheArmedPanelAtThePlayersPlace) {
  state().players[0].slotLeft = 120;
  state().players[0].slotTop = 40;
  Open(Control::Person, 5, 50, 2);
  EXPECT_EQ(screen.Take(), (std::vector<std::string>{"button Start", "name サポル", "arrow 60",
                                                     "slot show 120,40", "button focus"}));
  EXPECT_EQ(state().slotPlayer, 0);
  EXPECT_FALSE(session().SlotTimer.Running());
  game->LeaveRace();
  Open(Control::Computer, 5, 50, 0);
  EXPECT_EQ(screen.Take(),
            (std::vector<std::string>{"slot hide", "button Computer disabled", "name サポル",
                                      "arrow 0", "slot show 120,40"}));
}

TEST_F(SlotTest, EachSpinStepAndArrowRowStopsOnTheDigitBesideTheArrow) {
  for (std::int32_t step = 1; step <= 30; ++step) {
    for (std::int32_t row = 0; row < 3; ++row) {
      SCOPED_TRACE("step " + std::to_string(step) + " row " + std::to_string(row));
      game->LeaveRace();
      state().reel.reelOffset = 30;
      Open(Control::Person, step, 50, row);
      state().log = {"old"};
      game->ClickSlotButton();  // start
      EXPECT_TRUE(state().log.empty()) << "the log empties when the reel starts";
      const std::int64_t start = clock.NowMs();
      game->ClickSlotButton();  // and stop at once
      const SlotReelState before = state().reel;
      const int moves = (30 + step - 1) / step;  // until the next digit is fully in
      clock.Advance(std::int64_t(moves) * 50 - 1);
      EXPECT_FALSE(session().Timer1.Running());
      clock.Advance(1);
      ASSERT_TRUE(session().Timer1.Running()) << "the walk starts when the digit has entered";
      EXPECT_EQ(game->walk.Kind(), WalkKind::Forward);
      const SlotReelState& r = state().reel;
      EXPECT_EQ(r.reel[0], before.reelNext);
      EXPECT_EQ(r.reel[1], before.reel[0]);
      EXPECT_EQ(game->walk.Count(), r.reel[std::size_t(row)] + 1);
      EXPECT_GE(r.reelOffset, 31 - step);
      EXPECT_LE(r.reelOffset, 30);
      if (30 % step == 0) {
        EXPECT_EQ(r.reelOffset, 30);
      }
      EXPECT_EQ(r.reelSrc, (Rect{0, r.reelOffset, 30, r.reelOffset + 90}));
      EXPECT_EQ(clock.NowMs() - start, moves * 50);
      screen.calls.clear();
      clock.Advance(1000);  // the panel hides a second after the stop
      EXPECT_EQ(std::count(screen.calls.begin(), screen.calls.end(), "slot hide"), 1);
      EXPECT_FALSE(session().SlotTimer.Running());
    }
  }
}

TEST_F(SlotTest, AMoveThatBringsInADigitScrollsThePictureThenDrawsTheNewDigit) {
  Open(Control::Person, 10, 50, 0);
  game->ClickSlotButton();
  screen.calls.clear();
  clock.Advance(50);
  EXPECT_EQ(screen.Take(), (std::vector<std::string>{"reel from 20"}));
  clock.Advance(100);
  const std::string next = "digit #" + std::to_string(state().reel.reelNext) + " at 0";
  EXPECT_EQ(screen.Take(),
            (std::vector<std::string>{"reel from 10", "scroll reel", next, "reel from 30"}));
}

TEST_F(SlotTest, TheComputerStartsAfterASecondAndAsksForTheStopTwoSecondsLater) {
  Open(Control::Computer, 5, 50, 0);
  state().log = {"old"};
  clock.Advance(999);
  EXPECT_FALSE(session().SlotTimer.Running());
  EXPECT_EQ(state().log.size(), 1u) << "the log stays until the reel starts";
  clock.Advance(1);
  EXPECT_TRUE(session().SlotTimer.Running());
  EXPECT_TRUE(state().log.empty());
  screen.calls.clear();
  clock.Advance(2000);
  EXPECT_EQ(state().reel.stopRequested, 1);
  EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), "button Wait disabled"),
            screen.calls.end());
  EXPECT_FALSE(session().Timer3.Running());
  // The stop was asked for before the 40th move, four moves into a digit:
  // it takes effect two moves later, when the next digit is in.
  EXPECT_FALSE(session().Timer1.Running());
  clock.Advance(99);
  EXPECT_FALSE(session().Timer1.Running());
  clock.Advance(1);
  EXPECT_TRUE(session().Timer1.Running());
}

TEST_F(SlotTest, APersonsButtonStartsThenStopsAndThenDoesNothing) {
  Open(Control::Person, 5, 50, 0);
  screen.calls.clear();
  game->ClickSlotButton();
  EXPECT_TRUE(CallsOf("button").empty()) << "the caption stays Start while the reel spins";
  EXPECT_EQ(session().SlotTimer.Interval(), 50);
  clock.Advance(100);
  game->ClickSlotButton();
  EXPECT_EQ(CallsOf("button"), std::vector<std::string>{"button Wait"});
  EXPECT_EQ(state().reel.stopRequested, 1);
  game->ClickSlotButton();
  EXPECT_TRUE(screen.calls.empty());
}

TEST_F(SlotTest, TheNextTurnOpensThePanelWhereThePlayerLeftIt) {
  Open(Control::Person, 5, 50, 0);
  screen.position = Point{200, 10};  // dragged there
  game->ClickSlotButton();
  game->ClickSlotButton();
  clock.Advance(300);
  while (session().Timer1.Running()) clock.Advance(190);
  EndPause();
  EXPECT_EQ(state().players[0].slotLeft, 200);
  EXPECT_EQ(state().players[0].slotTop, 10);
  EXPECT_EQ(state().players[1].slotTop, 220);
  // Player 2's turn opens at its own place; player 1's next at the dragged one.
  screen.calls.clear();
  ASSERT_TRUE(RunUntil([this] { return state().slotPlayer == 1; }));
  EXPECT_EQ(CallsOf("slot show"), std::vector<std::string>{"slot show 0,220"});
  game->LeaveRace();
  TurnOf(1, state().players[0].square);
  session().Run([this] { session().Send(UM_TURN, 1, 0); });
  EXPECT_EQ(CallsOf("slot show"), std::vector<std::string>{"slot show 200,10"});
}

// --- whole races ---

TEST_F(RaceTest, RacesBetweenComputersEndWithTheFirstFinisherAsWinner) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    random.Seed(seed);
    SCOPED_TRACE(seed);
    for (PlayerRecord& p : state().players) p.control = Control::Computer;
    game->TakeRaceData(LoadRaceData(GAME_DATA_DIR));  // the default board's squares again
    game->StartRace();
    ASSERT_TRUE(RunUntil([&] { return state().resultShown; }));
    const int winner = state().result.winner;
    EXPECT_EQ(state().players[std::size_t(winner)].state, PlayerState::FinishedFirst);
    EXPECT_EQ(state().players[std::size_t(1 - winner)].state, PlayerState::FinishedSecond);
    EXPECT_EQ(state().players[0].square, kGoal);
    EXPECT_EQ(state().players[1].square, kGoal);
    EXPECT_TRUE(clock.Idle());
  }
}

// Watches where the walker stands and is drawn after each landing: on the
// whole square the landing was read from, at quarter 0.
class LandingWatch : public NullScreen, public RaceObserver {
 public:
  LandingWatch() : NullScreen(false) {}
  void ResultShown(int, std::int64_t) override { ++races; }
  void Landed(const LandingEvent& landing, const RaceState& race) override {
    ++landings;
    const std::int32_t square = landing.square;
    walker_ = landing.player;
    const PlayerRecord& p = race.players[std::size_t(walker_)];
    if (p.square != square || p.quarter != 0) ++offSquare;
    drawnAt_ = SpriteLeft(square, 0, race.view);
  }
  // The walk's last tick draws both sprites after the landing.
  void DrawSprite(int player, std::int32_t, Point at) override {
    if (player != walker_ || drawnAt_ < 0) return;
    if (at.x != drawnAt_) ++drawnElsewhere;
    drawnAt_ = -1;
  }

  int races = 0, landings = 0, offSquare = 0, drawnElsewhere = 0;

 private:
  int walker_ = -1;
  std::int32_t drawnAt_ = -1;
};

// Writes down everything a race tells its observer, with the game time, so
// that two runs of the same races can be compared line by line.
class RaceLog : public RaceObserver {
 public:
  explicit RaceLog(const ManualScheduler& clock) : clock_(clock) {}
  void SlotOpened(int player) override { Line("slot " + std::to_string(player)); }
  void Landed(const LandingEvent&, const RaceState& s) override {
    std::string line =
        "landing view " + std::to_string(s.view.first) + "." + std::to_string(s.view.quarter);
    for (const PlayerRecord& p : s.players)
      line += " | " + std::to_string(p.square) + "." + std::to_string(p.quarter) + " " +
              std::to_string(p.stamina) + (p.hungry ? " hungry " : " ") + std::to_string(p.state);
    for (const std::string& l : s.log) line += " / " + l;
    Line(line);
  }
  void ResultShown(int winner, std::int64_t) override { Line("result " + std::to_string(winner)); }
  void PhaseChanged(Phase phase) override { Line("phase " + std::to_string(int(phase))); }
  void ReelStopped(const ReelStop& stop, const RaceState&) override {
    Line("stop " + std::to_string(stop.player) + " moves " + std::to_string(stop.moves) +
         " digit " + std::to_string(stop.digit));
  }
  std::vector<std::string> lines;

 private:
  void Line(const std::string& what) {
    lines.push_back(std::to_string(clock_.NowMs()) + " " + what);
  }
  const ManualScheduler& clock_;
};

// Races between two computers on `screen`, from `seed`, with each player's
// reel interval and step as given: what they told their observer, and chance
// after each race.
std::vector<std::string> PlayRaces(RaceScreen& screen, SlotScreen& slot, std::uint32_t seed,
                                   const std::array<std::int32_t, 2>& interval,
                                   const std::array<std::int32_t, 2>& step, int races) {
  ManualScheduler clock;
  GameRandom random{seed};
  NullSound sound;
  Game game(CoreServices{clock, random, sound}, screen, slot);
  RaceData data = LoadRaceData(GAME_DATA_DIR);
  for (std::size_t i = 0; i < 2; ++i) {
    data.characters[i].sheet.spinInterval = interval[i];
    data.characters[i].sheet.spinStep = step[i];
  }
  game.TakeRaceData(data);
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  RaceLog log(clock);
  game.session.observer = &log;
  for (int race = 1; race <= races; ++race) {
    game.StartRace();
    // A cap far above any race's length: a race that never ends fails below.
    for (int wake = 0;
         wake < 1'000'000 && game.session.CurrentPhase() != Phase::Result && clock.NextDueMs() >= 0;
         ++wake)
      clock.Advance(clock.NextDueMs() - clock.NowMs());
    const ChanceState chance = game.Chance();
    log.lines.push_back("race " + std::to_string(race) + " phase " +
                        std::to_string(int(game.session.CurrentPhase())) + " chance " +
                        chance.engine + " " + std::to_string(chance.reelNext) + " " +
                        std::to_string(chance.reel[0]) + std::to_string(chance.reel[1]) +
                        std::to_string(chance.reel[2]) + " " + std::to_string(chance.reelOffset));
  }
  game.LeaveRace();
  return log.lines;
}

// A screen that shows everything and draws nothing: the full path.
class ShowingScreen : public NullScreen {
 public:
  ShowingScreen() : NullScreen(false) {}
};

TEST(ScreenShowingNothing, PlaysTheSameRacesAsAScreenThatShowsEverything) {
  // The default characters' reels (40 ms and 30 ms), and reels whose moves
  // fall due with the computer's stop (the first move or a later one), that
  // jump more than a cell, or move slower than the stop comes.
  struct Case {
    std::uint32_t seed;
    std::array<std::int32_t, 2> interval, step;
  } const cases[] = {
      {1, {40, 30}, {5, 10}},    {42, {40, 30}, {5, 10}},  {7, {2000, 1000}, {30, 7}},
      {5, {500, 3000}, {45, 1}}, {9, {1, 2001}, {29, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + ", intervals " + std::to_string(c.interval[0]) +
                 " and " + std::to_string(c.interval[1]));
    NullScreen nothing;
    ShowingScreen everything;
    ASSERT_TRUE(nothing.RaceScreen::ShowsNothing());
    ASSERT_FALSE(everything.RaceScreen::ShowsNothing());
    const auto fast = PlayRaces(nothing, nothing, c.seed, c.interval, c.step, 12);
    const auto full = PlayRaces(everything, everything, c.seed, c.interval, c.step, 12);
    ASSERT_EQ(fast.size(), full.size());
    for (std::size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i], full[i]) << "line " << i;
    // Every race ran to its result.
    const std::string ended = "race 12 phase " + std::to_string(int(Phase::Result));
    EXPECT_TRUE(std::any_of(fast.begin(), fast.end(),
                            [&](const std::string& line) { return line.starts_with(ended); }));
  }
}

TEST(StaminaZero, NoLandingIn500RacesIsOnASquareTheWalkerIsNotDrawnOn) {
  // Player 1's character has no stamina: its first walk, and every walk it
  // begins fed at 0 or below, ends a quarter step in.
  ManualScheduler clock;
  GameRandom random{18};
  NullSound sound;
  LandingWatch watch;
  Game game(CoreServices{clock, random, sound}, watch, watch);
  game.session.observer = &watch;
  RaceData data = LoadRaceData(GAME_DATA_DIR);
  data.characters[0].sheet.stamina = 0;
  game.TakeRaceData(data);
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  for (int race = 1; race <= 500; ++race) {
    game.StartRace();
    ASSERT_TRUE(RunUntil(clock, [&] { return game.session.CurrentPhase() == Phase::Result; }))
        << "race " << race;
  }
  game.LeaveRace();
  EXPECT_EQ(watch.races, 500);
  EXPECT_GT(watch.landings, 500 * 40);
  EXPECT_EQ(watch.offSquare, 0) << "of " << watch.landings << " landings";
  EXPECT_EQ(watch.drawnElsewhere, 0) << "of " << watch.landings << " landings";
}

TEST(StaminaZero, StaminaSquaresOfZeroOrBelowHoldNoPlayerForEver) {
  // Every stamina square of the default board gives 0 or takes 6; player 1
  // starts with none. A player fed to 0 or below stays hungry and walks on.
  ManualScheduler clock;
  GameRandom random{26};
  NullSound sound;
  NullScreen screen;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  RaceData data = LoadRaceData(GAME_DATA_DIR);
  int changed = 0;
  for (Square& q : data.board.board.squares)
    if (q.kind == SquareKind::Stamina) q.value = changed++ % 2 ? -6 : 0;
  ASSERT_GT(changed, 2);
  data.characters[0].sheet.stamina = 0;
  game.TakeRaceData(data);
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  for (int race = 1; race <= 50; ++race) {
    game.StartRace();
    ASSERT_TRUE(RunUntil(clock, [&] { return game.session.CurrentPhase() == Phase::Result; }))
        << "race " << race << " still runs after an hour";
  }
  game.LeaveRace();
}

TEST_F(RaceTest, RestartOrLeaveInAnyStateLeavesNothingRunning) {
  game->TakeRaceData(LoadRaceData(GAME_DATA_DIR));
  for (PlayerRecord& p : state().players) p.control = Control::Computer;
  // The moments a race is in, on the default board from seed 1.
  struct Moment {
    const char* what;
    std::function<bool()> reached;
  };
  auto in = [this](Phase phase) { return session().CurrentPhase() == phase; };
  const Moment moments[] = {
      {"opening", [&] { return in(Phase::Opening) && game->opening.ScriptPos() > 2; }},
      {"camera moving", [&] { return in(Phase::CameraPan); }},
      {"slot open", [&] { return in(Phase::ComputerSpinning) && game->reel.SpinMoves() == 0; }},
      {"spinning", [&] { return in(Phase::ComputerSpinning) && game->reel.SpinMoves() > 0; }},
      {"stopping", [&] { return in(Phase::ReelStopping); }},
      {"walking", [&] { return in(Phase::Walking) && game->walk.Kind() != 0; }},
      {"landing pause", [&] { return in(Phase::LandingPause); }},
      {"result pending", [&] { return in(Phase::ResultDelay); }},
      {"result shown", [&] { return in(Phase::Result) && state().resultShown; }},
  };
  for (const Moment& m : moments) {
    for (bool restart : {false, true}) {
      SCOPED_TRACE(std::string(m.what) + (restart ? ", restarted" : ", left"));
      random.Seed(1);
      game->StartRace();
      ASSERT_TRUE(RunUntil(m.reached));
      const SlotReelState reel = state().reel;
      if (restart) {
        game->StartRace();
        EXPECT_EQ(session().PendingMessages(), 0u);
        EXPECT_FALSE(session().BoardClick);
        EXPECT_FALSE(state().resultShown);
        EXPECT_EQ(session().Timer1.Interval(), 300) << "the opening starts again";
        EXPECT_EQ(game->opening.ScriptPos(), 0);
        for (GameTimer* t : session().Timers())
          if (t != &session().Timer1) {
            EXPECT_FALSE(t->Running());
          }
        EXPECT_EQ(state().reel.reel, reel.reel) << "the reel's digits carry over";
        EXPECT_EQ(state().reel.reelOffset, reel.reelOffset);
      }
      game->LeaveRace();
      EXPECT_TRUE(clock.Idle());
      EXPECT_FALSE(session().BoardClick);
      EXPECT_FALSE(state().resultShown);
      game->ClickSlotButton();
      game->ClickBoard();
      EXPECT_TRUE(clock.Idle());
    }
  }
}

}  // namespace
}  // namespace marupeko
