// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/race/messages.h"
#include "core/race/view_window.h"
#include "core/race/walk.h"
#include "core_fixture.h"

namespace marupeko {
namespace {

// Each case starts from a window given as first square, last square and quarter, scrolls by whole
// quarters, and checks the window and whether a redraw was asked for. The redraw flag is true only
// when the first and last squares change; a move within a square returns false.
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
  // SCOPED_TRACE puts the case's name on any failure in this pass, so one loop can cover all
  // cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewWindow v = c.start;
    EXPECT_EQ(ScrollView(v, c.scroll, c.squareCount), c.redraw);
    EXPECT_EQ(v, c.expected);
  }
  // With 109 squares the window's last square stops at 107. That is why the scroll case from
  // {100,107,2} by +2 ends at quarter 3 and does not carry into square 101.
  ViewWindow v{100, 107, 0};
  EXPECT_FALSE(ShiftView(v, +1, 109));  // viewLast = squareCount - 2: refused
  EXPECT_EQ(v, (ViewWindow{100, 107, 0}));
}

// These results fit 80 pixels per square past the window's first square, 20 per quarter, plus 15.
// Square 6 in {4,11,0} gives 2×80+15 = 175, and square 11 at quarter 3 gives 7×80+3×20+15 = 635.
// Squares outside first to last give -1.
TEST(View, ASpriteStandsAtItsSquaresColumnOrOffTheStripAtMinusOne) {
  const ViewWindow v{4, 11, 0};
  EXPECT_EQ(SpriteLeft(6, 0, v), 175);
  EXPECT_EQ(SpriteLeft(11, 3, v), 635);  // ends at column 684, inside the 720-pixel strip
  EXPECT_EQ(SpriteLeft(1, 0, ViewWindow{0, 7, 0}), 95);
  EXPECT_EQ(SpriteLeft(3, 0, v), -1);
  EXPECT_EQ(SpriteLeft(12, 0, v), -1);
}

// Each tick moves the window at most two quarters toward the target square at quarter 0.
// CameraStep returns true only on the tick that arrives. From {5,12,1} to 4 is five quarters, so
// the moves are 2, 2 and then 1.
TEST(View, TheCameraPansTwoQuartersATickAndStopsAtTheBoardsEnds) {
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

// StepAnimation moves the player a quarter in the given direction, carrying into the next or
// previous square. It then moves the frame on, wrapping at the table's loop markers.
TEST(Walk, StepAnimationMovesAQuarterAndFollowsTheLoopMarkers) {
  // No image bound: only entries 5, 10, 15 and 18, which loop back to 1, 6, 11 and 16.
  const RoleTable roles = SpriteRoleTable({}, 0);
  struct Case {
    const char* what;
    PlayerRecord start;
    int dir;
    std::int32_t square, quarter, frame;
  };
  auto at = [](std::int32_t square, std::int32_t quarter, std::int32_t frame) {
    PlayerRecord p;
    p.square = square;
    p.quarter = quarter;
    p.frame = frame;
    return p;
  };
  const std::vector<Case> cases = {
      {"a quarter forward", at(1, 0, 7), +1, 1, 1, 8},
      {"forward into the next square", at(1, 3, 8), +1, 2, 0, 9},
      {"the walk cycle loops from 10 back to 6", at(1, 1, 9), +1, 1, 2, 6},
      {"the run cycle loops from 15 back to 11", at(2, 0, 14), +1, 2, 1, 11},
      {"back across a square", at(5, 0, 16), -1, 4, 3, 17},
      {"the back cycle loops from 18 back to 16", at(5, 2, 17), -1, 5, 1, 16},
      {"the idle cycle loops from 5 back to 1", at(3, 0, 4), 0, 3, 0, 1},
      {"a frame past the table starts again at 1", at(3, 0, 59), 0, 3, 0, 1},
      {"a frame below the table starts again at 1", at(3, 0, -3), 0, 3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRecord p = c.start;
    StepAnimation(c.dir, p, roles);
    EXPECT_EQ(p.square, c.square);
    EXPECT_EQ(p.quarter, c.quarter);
    EXPECT_EQ(p.frame, c.frame);
  }
}

using CameraTest = CoreTest;

// The camera runs here inside a started race, driven by the game's clock, with drawing recorded on
// the fake screen.
TEST_F(CameraTest, PansTwoQuartersATickAndPostsItsArrivalAfterTheLastFrame) {
  game->StartRace();
  session().StopRaceTimers();  // no opening: the camera on its own
  state().view = ViewWindow{5, 12, 0};
  state().players[0].square = 6;
  state().players[1].square = 20;  // outside the window: its background is saved, it is not drawn
  std::vector<std::string> arrivals;
  session().Handle(UM_TURN, [&](std::int64_t wParam, std::int64_t) {
    // The last screen call is captured when UM_TURN is handled. This shows the message arrives
    // only after the final "view 0" frame has been drawn.
    arrivals.push_back(std::to_string(wParam) + " after " + screen.calls.back());
  });
  screen.calls.clear();
  game->camera.PanTo(4);
  // Player 0 stands on square 6 and is drawn with its Walk role image at 175,30, matching
  // SpriteLeft for that window.
  const std::string sprite = "sprite 0 #" + std::to_string(state().roles[0][SpriteRole::Walk]);
  struct Tick {
    ViewWindow view;
    std::vector<std::string> calls;  // after the tiles
  };
  const std::vector<Tick> ticks = {
      {{4, 11, 2}, {"save 0 175,30", "save 1 95,60", sprite + " 175,30", "view 2"}},
      {{4, 11, 0}, {"save 0 175,30", "save 1 95,60", sprite + " 175,30", "view 0"}},
  };
  for (const Tick& t : ticks) {
    // One camera tick per 10 ms. The first call of each frame redraws the tiles; only its "tiles "
    // prefix is checked.
    clock.Advance(10);
    std::vector<std::string> calls = screen.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().substr(0, 6), "tiles ");
    calls.erase(calls.begin());
    EXPECT_EQ(calls, t.calls);
    EXPECT_EQ(state().view, t.view);
  }
  EXPECT_FALSE(state().players[1].visible);
  // An interval of 0 after arrival shows the camera timer has stopped.
  EXPECT_EQ(session().Timer2.Interval(), 0);
  EXPECT_EQ(arrivals, (std::vector<std::string>{"1 after view 0"}));
  clock.Advance(1000);
  EXPECT_TRUE(screen.calls.empty());  // the pan has ended
}

}  // namespace
}  // namespace marupeko
