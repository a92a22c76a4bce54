// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/data/roles.h"

namespace marupeko {
namespace {

RoleTable Bind(const std::vector<std::string>& names) {
  return SpriteRoleTable(names, int(names.size()));
}

const std::vector<std::string> kStandard = {
    "wait01", "wait02", "walk01",   "walk02",  "walk03",      "run01", "run02",   "run03",
    "back01", "back02", "gladness", "sadness", "regrettable", "cry",   "ordinary"};

TEST(Roles, StandardCharacterBindsEveryFrameAndExpression) {
  const RoleTable t = Bind(kStandard);
  const std::vector<std::pair<int, int>> expected = {
      {1, 0},   {2, 1},  {3, 3},  {4, 3},  {5, -1}, {6, 2},    {7, 3},  {8, 4},  {9, 3},
      {10, -6}, {11, 5}, {12, 6}, {13, 7}, {14, 6}, {15, -11}, {16, 8}, {17, 9}, {18, -16},
      {19, 0},  {20, 1}, {21, 2}, {22, 3}, {23, 4}, {0, 0},    {24, 0}, {59, 0}};
  for (auto [entry, value] : expected) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(t[std::size_t(entry)], value);
  }
}

TEST(Roles, ExpressionsBindToTheirOwnImagesAndMissingOnesShowCry) {
  struct Case {
    const char* what;
    std::vector<std::string> portraits;
    std::array<int, 5> entries19to23;
  };
  const std::vector<Case> cases = {
      // The first portrait is at position 0 and keeps its own image.
      {"gladness first",
       {"gladness", "cry", "sadness", "regrettable", "ordinary"},
       {0, 2, 3, 1, 4}},
      {"sadness first", {"sadness", "gladness", "regrettable", "cry", "ordinary"}, {1, 0, 2, 3, 4}},
      {"no ordinary: shows the first portrait",
       {"gladness", "sadness", "regrettable", "cry"},
       {0, 1, 2, 3, 0}},
      {"missing expressions show cry", {"ordinary", "cry"}, {1, 1, 1, 1, 0}},
      {"missing regrettable shows cry",
       {"gladness", "sadness", "cry", "ordinary"},
       {0, 1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RoleTable t = Bind(c.portraits);
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(t[std::size_t(19 + k)], c.entries19to23[std::size_t(k)]) << k;
    EXPECT_EQ(t[18], -16);
  }
}

TEST(Roles, PositionsAreCountedByNameNotByKind) {
  // An unknown sprite before run01 moves no counter: run01 binds one short.
  std::vector<std::string> names = kStandard;
  names.insert(names.begin() + 5, "extra");
  RoleTable t = Bind(names);
  EXPECT_EQ(t[11], 5);
  // Two images with the same sprite name: both count, the later one wins.
  names = kStandard;
  names.insert(names.begin() + 1, "wait01");
  t = Bind(names);
  EXPECT_EQ(t[1], 1);
  EXPECT_EQ(t[2], 2);
  // Only the first `count` names are bound: walk01, the third name, is not.
  const RoleTable partial = SpriteRoleTable(kStandard, 2);
  EXPECT_EQ(partial[2], 1);
  EXPECT_EQ(partial[6], 0);
  EXPECT_EQ(partial[5], -1);  // the loop markers are there all the same
  // A count beyond the list is clamped: every name is bound, as with its
  // own count.
  EXPECT_EQ(SpriteRoleTable(kStandard, 99), Bind(kStandard));
}

TEST(Roles, TilesBindByListPosition) {
  TileRoleTable t{};
  BindTileRoles({"MasuBase", "junk", "goal1", "modoru", "goal1"}, t, 5);
  EXPECT_EQ(t[11], 0);
  EXPECT_EQ(t[9], 4);  // the later duplicate
  EXPECT_EQ(t[1], 3);
  EXPECT_EQ(t[2], 0);  // missing: the first tile
  EXPECT_EQ(MissingRoleNames({"MasuBase", "goal1", "modoru"}, true).size(), 8u);
  EXPECT_TRUE(MissingRoleNames(kStandard, false).empty());
}

}  // namespace
}  // namespace marupeko
