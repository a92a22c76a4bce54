// SPDX-License-Identifier: GPL-3.0-or-later
// The user messages the main window raises to itself.
#pragma once

namespace marupeko {

inline constexpr int WM_USER = 1024;
inline constexpr int UM_TURN = WM_USER + 0;
inline constexpr int UM_WALK = WM_USER + 1;
inline constexpr int UM_EFFECT = WM_USER + 2;
inline constexpr int UM_LANDED = WM_USER + 3;
inline constexpr int UM_RACE_OVER = WM_USER + 4;

// The kind of a walk, UM_WALK's wParam; also the sprite role its animation
// starts from.
namespace WalkKind {
inline constexpr int Forward = 7;
inline constexpr int Back = 16;
inline constexpr int Bonus = 12;
}  // namespace WalkKind

}  // namespace marupeko
