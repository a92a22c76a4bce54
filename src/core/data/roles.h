// SPDX-License-Identifier: GPL-3.0-or-later
// Role tables: which image of a list shows each animation frame, expression
// or square kind. A negative entry -m makes an animation go on at entry m.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/sprite_roles.h"
#include "core/data/square_kinds.h"

namespace marupeko {

using RoleTable = std::array<std::int32_t, 60>;
using TileRoleTable = std::array<std::int32_t, 60>;

extern const std::array<const char*, 10> kSpriteNames;
extern const std::array<const char*, 5> kExpressionNames;

// A character's whole role table from the names of its first `count` images
// (a count beyond the list binds them all). Entries 5, 10, 15 and 18 make
// the idle, walk, run and back cycles loop; every other role is bound by
// name. Sprite and portrait positions are counted by name, not by kind, and
// an expression without an image shows "cry". Start-up loading and a
// character registered later both make their tables here, so a character's
// images show in their own roles whatever their order.
RoleTable SpriteRoleTable(const std::vector<std::string>& names, int count);

// Entry k of a tile table is the image of the first `count` names that
// draws square kind k (kTileNames); the image 0 stays where none does.
void BindTileRoles(const std::vector<std::string>& names, TileRoleTable& table, int count);

// Role names missing from an archive's names (for the authoring tool).
std::vector<std::string> MissingRoleNames(const std::vector<std::string>& names, bool tiles);

}  // namespace marupeko
