// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "character_fixture.h"
#include "core/data/character_file.h"
#include "core/race/roster.h"
#include "core_fixture.h"
#include "ok.h"

namespace marupeko {
namespace {

using RosterTest = CoreTest;

CharacterLoad Fixture(const std::vector<std::string>& order, std::vector<std::string> lines) {
  CharacterLoad load = ParseCharacter(WriteCharacter("ぴよ", order, FixtureSheet(lines)));
  EXPECT_TRUE(Ok(load));
  return load;
}

TEST_F(RosterTest, ChangesOnlyWhileNoRaceRuns) {
  const CharacterLoad other = Fixture(ReversedImageOrder(), {"一"});
  game->StartRace();
  const RaceState before = state();
  EXPECT_FALSE(SetControl(*game, 1, Control::Computer));
  EXPECT_FALSE(Rename(*game, 0, "だれか"));
  EXPECT_FALSE(RegisterCharacter(*game, 1, other));
  EXPECT_EQ(state().players[1].control, before.players[1].control);
  EXPECT_EQ(state().templates[0].name, before.templates[0].name);
  EXPECT_EQ(state().imageNames[1], before.imageNames[1]);

  game->LeaveRace();
  EXPECT_TRUE(SetControl(*game, 1, Control::Computer));
  EXPECT_TRUE(Rename(*game, 0, ""));
  EXPECT_EQ(state().players[1].control, Control::Computer);
  EXPECT_EQ(state().players[0].name, "");
  EXPECT_EQ(state().templates[0].name, "");
  // Neither an index -1 or 2 nor a controller other than the two.
  EXPECT_FALSE(SetControl(*game, -1, Control::Person));
  EXPECT_FALSE(SetControl(*game, 0, 7));
  EXPECT_FALSE(Rename(*game, 2, "x"));
  EXPECT_FALSE(RegisterCharacter(*game, 0, CharacterLoad{}));  // not read whole
  EXPECT_EQ(state().players[0].control, Control::Person);
}

TEST_F(RosterTest, ANewCharacterBringsItsOwnRolesValuesAndLinesOnly) {
  ASSERT_FALSE(state().speech[1][4].empty());
  const RoleTable oldRoles = state().roles[1];
  ASSERT_TRUE(RegisterCharacter(*game, 1, Fixture(ReversedImageOrder(), {"一", "二"})));
  const RaceState& s = state();
  EXPECT_EQ(s.imageNames[1], ReversedImageOrder());
  EXPECT_EQ(s.imageCount[1], 15);
  // Each role at the position of the image of its name, counted by kind.
  for (const auto& [role, name] : RoleImageNames()) {
    SCOPED_TRACE(name);
    int position = 0;
    for (const std::string& n : s.imageNames[1]) {
      if (n == name) break;
      if (IsExpression(n) == IsExpression(name)) ++position;
    }
    EXPECT_EQ(s.roles[1][std::size_t(role)], position);
  }
  EXPECT_NE(s.roles[1], oldRoles);
  EXPECT_EQ(s.roles[1][18], -16);  // the cycles still loop
  EXPECT_EQ(s.templates[1].name, "ぴよ");
  EXPECT_EQ(s.players[1].name, "ぴよ");
  EXPECT_EQ(s.templates[1].stamina, 33);
  EXPECT_EQ(s.templates[1].spinInterval, 25);
  // Two lines: the other five are empty, not the last character's.
  EXPECT_EQ(s.speech[1][1], "二");
  for (std::size_t k = 2; k < kSpeechLines; ++k) EXPECT_EQ(s.speech[1][k], "") << k;
  EXPECT_EQ(s.templates[0].name, "サポル");  // the other side is untouched

  // The next race shows it: the new name, the portrait of its "ordinary".
  game->StartRace();
  const auto calls = screen.Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "portrait 1 #0"), calls.end());
  EXPECT_EQ(s.labels[1].name, "ぴよ");
  EXPECT_EQ(s.labels[1].stamina, "33");
  game->LeaveRace();
}

}  // namespace
}  // namespace marupeko
