// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of square, one row each: the name a board file gives it, the
// tile that draws it, the walker's portrait and the log's line when a walk
// ends on it, and what it does once the landing pause is over. The board
// reader, the tile role table, the landing, the turn and the simulator all
// read this table; a new kind is a new row (before the last) and, if it does
// something new, its effect (core/race/landing.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "core/data/sprite_roles.h"
#include "core/data/words.h"

namespace marupeko {

// What a square does when the landing pause is over.
enum class SquareEffect {
  None,      // the turn passes on
  WalkBack,  // walks back `value` squares, the whole way even when hungry
  WalkOn,    // walks on `value` squares (half as far when hungry), no new turn
  Rest,      // the player misses its next turn
  SlowSlot,  // the reel of the slot's player turns slower (`value` 1, 2 or 3)
  Feed,      // `value` stamina, and the end of hunger above 0
};

struct SquareKindRow {
  // The kind name in a board file, compared byte for byte. The last row
  // takes every name no other row has; "other" is what the simulator calls it.
  const char* name;
  const char* tile;  // the tile image's name in the tile file
  int expression;    // SpriteRole of the walker's portrait
  // The log's line on landing (core/data/words.cpp), "{n}" standing for the
  // square's value; Word::None for none.
  Word message;
  SquareEffect effect;
};

inline constexpr SquareKindRow kSquareKinds[] = {
    {"modoru", "modoru", SpriteRole::Cry, Word::SquareBack, SquareEffect::WalkBack},
    {"HPup", "HPup", SpriteRole::Ordinary, Word::SquareStamina, SquareEffect::Feed},
    {"slotchange", "slotchange", SpriteRole::Gladness, Word::SquareSlot, SquareEffect::SlowSlot},
    {"normal", "normal", SpriteRole::Ordinary, Word::None, SquareEffect::None},
    {"yasumi", "yasumi", SpriteRole::Sadness, Word::SquareRest, SquareEffect::Rest},
    {"susume", "susume", SpriteRole::Gladness, Word::SquareAdvance, SquareEffect::WalkOn},
    {"start1", "start1", SpriteRole::Ordinary, Word::None, SquareEffect::None},
    {"start2", "start2", SpriteRole::Ordinary, Word::None, SquareEffect::None},
    {"goal1", "goal1", SpriteRole::Gladness, Word::SquareGoal, SquareEffect::None},
    {"goal2", "goal2", SpriteRole::Ordinary, Word::None, SquareEffect::None},
    {"other", "MasuBase", SpriteRole::Ordinary, Word::None, SquareEffect::None},
};

inline constexpr std::int32_t kSquareKindCount = std::int32_t(std::size(kSquareKinds));

// A square's kind is its row in kSquareKinds plus one. The rules name these.
namespace SquareKind {
inline constexpr std::int32_t Back = 1;
inline constexpr std::int32_t Stamina = 2;
inline constexpr std::int32_t Slot = 3;
inline constexpr std::int32_t Normal = 4;
inline constexpr std::int32_t Rest = 5;
inline constexpr std::int32_t Advance = 6;
inline constexpr std::int32_t Start1 = 7;
inline constexpr std::int32_t Start2 = 8;
inline constexpr std::int32_t Goal1 = 9;
inline constexpr std::int32_t Goal2 = 10;
inline constexpr std::int32_t Other = kSquareKindCount;  // any other name: the last row
}  // namespace SquareKind

// The row of `kind`; the last row for a number that is no kind.
constexpr const SquareKindRow& KindRow(std::int32_t kind) {
  return kSquareKinds[std::size_t(kind >= 1 && kind <= kSquareKindCount ? kind
                                                                        : SquareKind::Other) -
                      1];
}

static_assert(std::string_view(KindRow(SquareKind::Back).name) == "modoru");
static_assert(std::string_view(KindRow(SquareKind::Stamina).name) == "HPup");
static_assert(std::string_view(KindRow(SquareKind::Slot).name) == "slotchange");
static_assert(std::string_view(KindRow(SquareKind::Normal).name) == "normal");
static_assert(std::string_view(KindRow(SquareKind::Rest).name) == "yasumi");
static_assert(std::string_view(KindRow(SquareKind::Advance).name) == "susume");
static_assert(std::string_view(KindRow(SquareKind::Start1).name) == "start1");
static_assert(std::string_view(KindRow(SquareKind::Start2).name) == "start2");
static_assert(std::string_view(KindRow(SquareKind::Goal1).name) == "goal1");
static_assert(std::string_view(KindRow(SquareKind::Goal2).name) == "goal2");
static_assert(std::string_view(KindRow(SquareKind::Other).tile) == "MasuBase");

// The tile images' names, kind by kind: the order of the tile file. Entry
// k - 1 draws kind k.
inline constexpr std::array<const char*, kSquareKindCount> kTileNames = [] {
  std::array<const char*, kSquareKindCount> names{};
  for (std::size_t k = 0; k < names.size(); ++k) names[k] = kSquareKinds[k].tile;
  return names;
}();

}  // namespace marupeko
