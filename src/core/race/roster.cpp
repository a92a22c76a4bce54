// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/roster.h"

#include <algorithm>

namespace marupeko {

// The name is cut at a character boundary so its width stays within kMaxNameBytes. ASCII and
// half-width katakana count 1 each; every other character, and each stray byte, counts 2. With a
// limit of 3, "ab" followed by a 3-byte kana would need 4, so "ab" is kept.
std::string FitName(std::string_view name) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
  std::size_t used = 0, at = 0;
  while (at < name.size()) {
    const unsigned lead = byte(at);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A multi-byte lead must be between C2 and F4 and have all its bytes present. Each following
    // byte must be a continuation (10xxxxxx), or the lead is taken alone.
    bool valid = lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && at + length <= name.size());
    for (std::size_t k = 1; valid && k < length; ++k) valid = (byte(at + k) & 0xC0) == 0x80;
    if (!valid) length = 1;
    // Half-width katakana, U+FF61 to U+FF9F: EF BD A1..BF and EF BE 80..9F.
    const bool halfKana = valid && length == 3 && lead == 0xEF &&
                          ((byte(at + 1) == 0xBD && byte(at + 2) >= 0xA1) ||
                           (byte(at + 1) == 0xBE && byte(at + 2) <= 0x9F));
    const std::size_t bytes = lead < 0x80 || halfKana ? 1 : 2;
    if (used + bytes > kMaxNameBytes) break;
    used += bytes;
    at += length;
  }
  return std::string(name.substr(0, at));
}

void PutCharacter(RaceState& s, int index, const CharacterLoad& load) {
  const std::size_t i = std::size_t(index);
  s.imageNames[i].clear();
  for (const ArchiveImage& image : load.archive.images) s.imageNames[i].push_back(image.name);
  s.imageCount[i] = std::int32_t(load.archive.images.size());
  // The role table is built from the names just copied, so it always matches this character's
  // images.
  s.roles[i] = SpriteRoleTable(s.imageNames[i], s.imageCount[i]);
  std::copy(load.archive.header.raw.begin(), load.archive.header.raw.end(), s.fileHeader.begin());
  // The character's name comes from the header, the rest from its sheet.
  PlayerRecord& t = s.templates[i];
  // Both the live record and the template get the header's name.
  s.players[i].name = t.name = load.archive.header.name;
  t.stamina = load.sheet.stamina;
  t.stepSound = load.sheet.stepSound;
  t.arrowRow = load.sheet.arrowRow;
  t.spinInterval = load.sheet.spinInterval;
  t.spinStep = load.sheet.spinStep;
  // A short sheet leaves the other slots empty: no line of the character
  // before stays in this one's mouth.
  for (std::size_t k = 0; k < kSpeechLines; ++k)
    s.speech[i][k] = k < load.sheet.lines.size() ? load.sheet.lines[k] : std::string();
  // The English lines are replaced whole, with no padding to kSpeechLines.
  s.englishSpeech[i] = load.sheet.englishLines;
  s.sheetLoaded[i] = true;
}

bool SetControl(Game& game, int index, std::int32_t control) {
  // Refused during a race, for an index that is not a player, and for any value other than
  // Computer or Person.
  if (game.RaceRunning() || !IsPlayer(index) ||
      (control != Control::Computer && control != Control::Person))
    return false;
  game.session.State().players[std::size_t(index)].control = control;
  // The players are seated again so the new controller takes effect.
  game.SeatPlayers();
  return true;
}

bool Rename(Game& game, int index, const std::string& name) {
  if (game.RaceRunning() || !IsPlayer(index)) return false;
  RaceState& s = game.session.State();
  // The fitted name goes to both the live record and the template.
  s.players[std::size_t(index)].name = s.templates[std::size_t(index)].name = FitName(name);
  return true;
}

bool RegisterCharacter(Game& game, int index, const CharacterLoad& load) {
  // A failed load changes nothing.
  if (game.RaceRunning() || !IsPlayer(index) || !load.ok()) return false;
  PutCharacter(game.session.State(), index, load);
  return true;
}

}  // namespace marupeko
