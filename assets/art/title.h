// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include "characters.h"

namespace art {

inline constexpr int kTitleWidth = 440;
inline constexpr int kTitleHeight = 250;

// The title picture: the game's name over a stretch of board with both characters.
QImage DrawTitle(const CharacterArt& player1, const CharacterArt& player2);

}  // namespace art
