// SPDX-License-Identifier: GPL-3.0-or-later
// The game's face: the first character's glad portrait, its 84 x 84 square
// around the head. The about window shows it and the desktop shows it as the
// game's icon.
#pragma once

#include <QImage>

namespace art {

// Drawn at size x size pixels, square and opaque.
QImage GameFace(int size);

// The desktop's icon: the same face on a round badge, clear around it (an
// icon's corners show the panel or the menu behind it).
QImage GameIcon(int size);

}  // namespace art
