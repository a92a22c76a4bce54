// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/roster.h"

#include <algorithm>

namespace marupeko {
void PutCharacter(RaceState& s, int index, const CharacterLoad& load) {
  const std::size_t i = std::size_t(index);
  s.imageNames[i].clear();
  for (const ArchiveImage& image : load.archive.images) s.imageNames[i].push_back(image.name);
  s.imageCount[i] = std::int32_t(load.archive.images.size());
  s.roles[i] = SpriteRoleTable(s.imageNames[i], s.imageCount[i]);
  std::copy(load.archive.header.raw.begin(), load.archive.header.raw.end(), s.fileHeader.begin());
  // The character's name comes from the header, the rest from its sheet.
  PlayerRecord& t = s.templates[i];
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
  s.sheetLoaded[i] = true;
}

bool SetControl(Game& game, int index, std::int32_t control) {
  if (game.RaceRunning() || !IsPlayer(index) ||
      (control != Control::Computer && control != Control::Person))
    return false;
  game.State().players[std::size_t(index)].control = control;
  return true;
}

bool Rename(Game& game, int index, const std::string& name) {
  if (game.RaceRunning() || !IsPlayer(index)) return false;
  RaceState& s = game.State();
  s.players[std::size_t(index)].name = s.templates[std::size_t(index)].name = name;
  return true;
}

bool RegisterCharacter(Game& game, int index, const CharacterLoad& load) {
  if (game.RaceRunning() || !IsPlayer(index) || !load.ok()) return false;
  PutCharacter(game.State(), index, load);
  return true;
}

}  // namespace marupeko
