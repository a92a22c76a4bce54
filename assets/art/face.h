// SPDX-License-Identifier: GPL-3.0-or-later
// The game's face: the first character's glad portrait, its 84 x 84 square
// around the head. The about window shows it and the desktop shows it as the
// game's icon.
#pragma once

#include <QImage>

namespace art {

// Drawn at size x size pixels.
QImage GameFace(int size);

}  // namespace art
