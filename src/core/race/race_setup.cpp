// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/race_setup.h"

#include <string>

#include "core/race/pace.h"

namespace marupeko {

// The division comes first and truncates: interval 50 and step 5 give (100 / 50) x 5 = 10, while
// interval 30 gives 3 x 5 = 15. An interval above 100 gives 0.
std::int32_t RotationSpeed(std::int32_t spinInterval, std::int32_t spinStep) {
  // Sheets with an interval below 1 are refused at loading; this guards the division anyway.
  return spinInterval >= 1 ? (100 / spinInterval) * spinStep : 0;
}

void RefreshStatusLabels(Session& session) {
  RaceState& s = session.State();
  for (int i = 0; i < kPlayers; ++i) {
    const PlayerRecord& p = s.players[std::size_t(i)];
    PlayerLabels& shown = s.labels[std::size_t(i)];
    shown.name = p.name;
    shown.stamina = std::to_string(p.stamina);
    shown.speed = std::to_string(RotationSpeed(p.spinInterval, p.spinStep));
    // arrowRow counts from 0 and the label counts from 1, so row 0 shows "1".
    shown.arrow = std::to_string(p.arrowRow + 1);
    session.Screen().ShowLabels(i, shown);
  }
}

void SetupRace(Session& session, BoardView& board) {
  RaceState& s = session.State();
  // Only the interval is set here; Opening::Play installs the handler, and the first opening step
  // comes openingStart ms later.
  session.Timer1.SetInterval(kPace.openingStart);
  s.log.clear();
  session.LogChanged();
  for (int i = 0; i < kPlayers; ++i) {
    PlayerRecord& p = s.players[std::size_t(i)];
    const PlayerRecord& t = s.templates[std::size_t(i)];
    // Both players start on square 1, not square 0, with the stamina and slot values of their
    // character's template.
    p.square = 1;
    p.x = 0;
    p.y = i == 0 ? 30 : 60;
    p.stamina = t.stamina;
    p.quarter = 0;
    p.frame = SpriteRole::Walk;
    p.arrowRow = t.arrowRow;
    p.spinInterval = t.spinInterval;
    p.spinStep = t.spinStep;
    p.slotLeft = 0;
    p.slotTop = i == 0 ? 190 : 220;
    p.state = PlayerState::Playing;
    p.hungry = false;
    p.stepSound = t.stepSound;
    p.name = t.name;
  }
  RefreshStatusLabels(session);
  // The view goes back to the board's start with no quarter offset, before the tiles are drawn
  // from it.
  s.view = ViewWindow{0, 7, 0};
  board.DrawTiles();
  // Both sprites are placed first, then both backgrounds are saved, then both sprites are drawn,
  // so overlapping sprites never end up in each other's saved background.
  for (PlayerRecord& p : s.players) board.PlaceSprite(p);
  for (int i = 0; i < kPlayers; ++i) board.SaveBackground(i);
  for (int i = 0; i < kPlayers; ++i) board.DrawSprite(i);
  for (int i = 0; i < kPlayers; ++i) {
    // Each portrait goes back to the character's Ordinary role image.
    s.portrait[std::size_t(i)] = s.roles[std::size_t(i)][SpriteRole::Ordinary];
    session.Screen().ShowPortrait(i, s.portrait[std::size_t(i)]);
  }
  board.RedrawView();
}

}  // namespace marupeko
