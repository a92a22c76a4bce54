// SPDX-License-Identifier: GPL-3.0-or-later
#include "face.h"

#include "art.h"
#include "characters.h"

namespace art {

QImage GameFace(int size) {
  const auto drawn = MakeCharacterArt("sapolu");
  const double scale = size / 84.0;
  return Render(size, size,
                [&](QPainter& p) {
                  p.scale(scale, scale);
                  p.translate(-8, -36);
                  drawn->Portrait(p, Face::Gladness);
                })
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace art
