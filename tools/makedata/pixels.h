// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn pictures as the archive writer takes them. The default data set
// never uses pure white where it means a colour: white is what the game
// makes transparent.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

#include "art.h"

namespace marupeko::makedata {

// Sprite pixels: alpha below one half becomes white (the transparent
// colour); everything else is opaque and never pure white.
std::vector<std::uint32_t> SpritePixels(const QImage& image);

// Opaque pixels (alpha composited over `ground`), never pure white.
std::vector<std::uint32_t> OpaquePixels(const QImage& image, QColor ground = art::kWhite);

}  // namespace marupeko::makedata
