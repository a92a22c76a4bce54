// SPDX-License-Identifier: GPL-3.0-or-later
// The two footstep sounds, synthesised: 16-bit mono PCM WAV files.
#pragma once

#include <QByteArray>

namespace art {

QByteArray FootstepWav(int which);  // 1 or 2

}  // namespace art
