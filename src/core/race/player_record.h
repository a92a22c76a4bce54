// SPDX-License-Identifier: GPL-3.0-or-later
// One player's position, sprite, stamina, slot settings, name and controller.
#pragma once

#include <cstdint>
#include <string>

#include "core/race/geometry.h"

namespace marupeko {

// Two players race; each is addressed by its index, 0 for player 1 and 1 for
// player 2, in the core and in what it asks of a screen.
inline constexpr int kPlayers = 2;
constexpr bool IsPlayer(int index) {
  return index >= 0 && index < kPlayers;
}

namespace PlayerState {
inline constexpr std::int32_t Playing = 0;
inline constexpr std::int32_t Resting = 5;
inline constexpr std::int32_t FinishedFirst = 9;
inline constexpr std::int32_t FinishedSecond = 10;
}  // namespace PlayerState

namespace Control {
inline constexpr std::int32_t Computer = 1;
inline constexpr std::int32_t Person = 2;
}  // namespace Control

// A sprite is 50 x 60 pixels; its background is saved and restored whole.
inline constexpr std::int32_t kSpriteWidth = 50;
inline constexpr std::int32_t kSpriteHeight = 60;

struct PlayerRecord {
  std::int32_t square = 0;
  std::int32_t x = 0;  // sprite's left on the board strip
  std::int32_t y = 0;  // sprite's top: 30 for player 1, 60 for player 2
  std::int32_t stamina = 0;
  std::int32_t quarter = 0;  // 0..3 quarter steps into the square
  Rect backSrc;              // always (0, 0, 50, 60); named in the design, read by nothing
  Rect backDst;              // where the background was saved from
  std::int32_t frame = 0;    // SpriteRole
  bool visible = false;
  std::int32_t stepSound = 0;
  std::int32_t arrowRow = 0;
  std::int32_t spinInterval = 0;
  std::int32_t spinStep = 0;
  std::int32_t slotLeft = 0;
  std::int32_t slotTop = 0;
  std::int32_t number = 0;  // 1 or 2; named in the design, read by nothing
  std::int32_t state = PlayerState::Playing;
  std::string name;
  bool hungry = false;
  std::int32_t control = 0;
};

}  // namespace marupeko
