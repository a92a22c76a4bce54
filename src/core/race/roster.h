// SPDX-License-Identifier: GPL-3.0-or-later
// The roster: who plays each side (a person or the computer) and with which
// character: its name, starting values, lines, image names and role table.
// The setup panels change it only through these, and only while no race
// runs; each returns false, changing nothing, while one does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/data/character_file.h"
#include "core/race/game.h"

namespace marupeko {

// Puts a character that was read whole into side `index` (0 or 1): its name
// from the archive's header, its values, its lines (slots it has no line for
// stay empty), its image names and a role table bound anew from them.
// Start-up loading and registration both come through here.
void PutCharacter(RaceState& state, int index, const CharacterLoad& load);

// The longest name a side takes, in bytes as a character file's name field
// holds it (code page 932, 29 bytes before the NUL).
inline constexpr std::size_t kMaxNameBytes = 29;
// The start of `name` that fits in kMaxNameBytes, cut between characters:
// ASCII and half-width katakana count one byte, any other character two (as
// code page 932 stores it). Bytes that are not UTF-8 count two each.
std::string FitName(std::string_view name);

// `index` is the player's, 0 or 1, in all of these; any other is refused.
// Control::Computer or Control::Person; the slot reads it when a turn opens.
bool SetControl(Game& game, int index, std::int32_t control);
// The character's display name, as typed (cut by FitName): it may be empty.
bool Rename(Game& game, int index, const std::string& name);
// Another character for the player of `index`; `load` must have been read
// whole.
bool RegisterCharacter(Game& game, int index, const CharacterLoad& load);

}  // namespace marupeko
