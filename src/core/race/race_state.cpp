// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/race_state.h"

#include <algorithm>

namespace marupeko {

Roster::Roster() {
  squares.assign(kMaxSquares, Square{});
}

// The state the window starts with, before anything is loaded.
RaceState::RaceState() {
  view = ViewWindow{0, 8, 0};
  for (int i = 0; i < kPlayers; ++i) {
    PlayerRecord& p = players[std::size_t(i)];
    p.backSrc = Rect{0, 0, kSpriteWidth, kSpriteHeight};
    p.slotLeft = 0;
    p.slotTop = i == 0 ? 190 : 220;
    p.spinInterval = 50;
    p.spinStep = 5;
    p.arrowRow = 0;
    p.number = i + 1;
    p.state = PlayerState::Playing;
    p.control = Control::Person;
  }
}

void PushLogLine(std::vector<std::string>& log) {
  // The lines move down without copying their text.
  log.emplace_back();
  std::rotate(log.begin(), log.end() - 1, log.end());
}

}  // namespace marupeko
