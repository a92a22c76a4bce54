// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/roles.h"

#include <algorithm>

namespace marupeko {

// The ten animation image names. MissingRoleNames reports whichever of these an archive lacks, in
// this order.
const std::array<const char*, 10> kSpriteNames = {"wait01", "wait02", "walk01", "walk02", "walk03",
                                                  "run01",  "run02",  "run03",  "back01", "back02"};
const std::array<const char*, 5> kExpressionNames = {"gladness", "sadness", "regrettable", "cry",
                                                     "ordinary"};

namespace {

// These four entries are the loop jumps: entry 5 holding -1 sends the idle cycle back to entry 1,
// 10 goes back to 6, 15 to 11 and 18 to 16. No entry in kSpriteBindings binds 5, 10, 15 or 18, and
// the expression roles are 19 to 23, so binding never overwrites them.
void WriteLoopMarkers(RoleTable& table) {
  table[5] = -1;
  table[10] = -6;
  table[15] = -11;
  table[18] = -16;
}

struct SpriteBinding {
  const char* name;
  // Entry 0 is never a role here, so a 0 can end the list. A shorter initializer such as {1} fills
  // the remaining slots with 0.
  std::array<int, 4> entries;  // 0 ends the list
};
constexpr SpriteBinding kSpriteBindings[] = {
    {"wait01", {1}},  {"wait02", {2}},  {"walk01", {6}},     {"walk02", {3, 4, 7, 9}},
    {"walk03", {8}},  {"run01", {11}},  {"run02", {12, 14}}, {"run03", {13}},
    {"back01", {16}}, {"back02", {17}},
};

// The sprite and portrait counters rank each name among names of its own sort, in list order. For
// names {"cry", "wait01", "gladness"}: table[1] becomes 0, table[22] becomes 0 and table[19]
// becomes 1. Sadness and regrettable then copy table[22], which is 0. Ordinary keeps 0 when it is
// absent.
void BindSpriteRoles(const std::vector<std::string>& names, RoleTable& table, int count) {
  int sprite = 0, portrait = 0;
  bool expressionBound[5] = {};
  // A negative count binds nothing, and a count past the end binds every name.
  const int n = std::clamp(count, 0, int(names.size()));
  for (int i = 0; i < n; ++i) {
    const std::string& name = names[std::size_t(i)];
    bool matched = false;
    for (const auto& b : kSpriteBindings) {
      if (name != b.name) continue;
      for (int e : b.entries)
        if (e) table[std::size_t(e)] = sprite;
      // A repeated name is bound again at the next position and overwrites the entries the earlier
      // copy wrote.
      ++sprite;
      matched = true;
      break;
    }
    if (matched) continue;
    for (int k = 0; k < 5; ++k) {
      if (name != kExpressionNames[std::size_t(k)]) continue;
      table[std::size_t(SpriteRole::Gladness + k)] = portrait++;
      expressionBound[k] = true;
      break;
    }
  }
  // An expression without its own image shows the "cry" image. Presence is
  // tracked, not inferred from the value 0, which is also the first portrait.
  for (int k = 0; k < 3; ++k)
    if (!expressionBound[k]) table[std::size_t(SpriteRole::Gladness + k)] = table[SpriteRole::Cry];
}

}  // namespace

// The loop markers go in before binding, and every other entry starts at 0.
RoleTable SpriteRoleTable(const std::vector<std::string>& names, int count) {
  RoleTable table{};
  WriteLoopMarkers(table);
  BindSpriteRoles(names, table, count);
  return table;
}

// Unlike sprites, a tile's entry is its index in the whole list, not a rank among matches. When
// two names draw the same kind, the later one wins. Kinds that no name draws keep whatever the
// caller's table already held.
void BindTileRoles(const std::vector<std::string>& names, TileRoleTable& table, int count) {
  const int n = std::clamp(count, 0, int(names.size()));
  for (int i = 0; i < n; ++i)
    for (std::int32_t kind = 1; kind <= kSquareKindCount; ++kind)
      if (names[std::size_t(i)] == KindRow(kind).tile) {
        table[std::size_t(kind)] = i;
        break;
      }
}

// Names are reported in table order, sprites before expressions. Extra or repeated names in the
// archive make no difference.
std::vector<std::string> MissingRoleNames(const std::vector<std::string>& names, bool tiles) {
  std::vector<std::string> missing;
  auto check = [&](const auto& list) {
    for (const char* want : list)
      if (std::find(names.begin(), names.end(), want) == names.end()) missing.push_back(want);
  };
  if (tiles) {
    check(kTileNames);
  } else {
    check(kSpriteNames);
    check(kExpressionNames);
  }
  return missing;
}

}  // namespace marupeko
