// SPDX-License-Identifier: GPL-3.0-or-later
// The entries of a character's role table: the animation frames and the
// portraits' expressions.
#pragma once

namespace marupeko {

namespace SpriteRole {
inline constexpr int Wait = 1;
inline constexpr int Walk = 7;  // both players stand here after set-up and after every walk
inline constexpr int Run = 12;
inline constexpr int Back = 16;
inline constexpr int Gladness = 19;
inline constexpr int Sadness = 20;
inline constexpr int Regrettable = 21;
inline constexpr int Cry = 22;
inline constexpr int Ordinary = 23;
}  // namespace SpriteRole

}  // namespace marupeko
