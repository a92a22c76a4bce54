// SPDX-License-Identifier: GPL-3.0-or-later
#include "face.h"

#include "art.h"
#include "characters.h"

namespace art {

namespace {

void DrawFace(QPainter& p, int size) {
  const auto drawn = MakeCharacterArt("sapolu");
  p.scale(size / 84.0, size / 84.0);
  p.translate(-8, -36);
  drawn->Portrait(p, Face::Gladness);
}

}  // namespace

QImage GameFace(int size) {
  return Render(size, size, [&](QPainter& p) { DrawFace(p, size); })
      .convertToFormat(QImage::Format_RGB32);
}

QImage GameIcon(int size) {
  return Render(size, size, [&](QPainter& p) {
    // A hair inside the edge, so that the smoothing of the rim stays in the picture.
    QPainterPath badge;
    badge.addEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    p.setClipPath(badge);
    DrawFace(p, size);
  });
}

}  // namespace art
