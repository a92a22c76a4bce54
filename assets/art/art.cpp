// SPDX-License-Identifier: GPL-3.0-or-later
#include "art.h"

#include <cmath>

namespace art {

// Paints at kScale times the requested size and scales down, so a 50 x 60 sprite is drawn on a 200
// x 240 canvas. The canvas starts transparent, so anything `draw` leaves unpainted stays clear.
QImage Render(int w, int h, const DrawFn& draw) {
  QImage big(w * kScale, h * kScale, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it is destroyed, and painting ends, before the
    // canvas is scaled below.
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(kScale, kScale);
    draw(p);
  }
  return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

// Alternates outer and inner radii over ten points 36 degrees apart. At the default -90 the first
// outer point is straight up: centre (0,0) with outer 6 gives (0,-6).
QPainterPath Star(QPointF c, double outer, double inner, double rotationDeg) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? inner : outer;
    const double a = (rotationDeg + 36.0 * i) * M_PI / 180.0;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0)
      path.moveTo(pt);
    else
      path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

// Pen and brush stay on the painter, so every later stroke or fill uses them until they are set
// again.
void Outline(QPainter& p, QColor colour, double width) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Fill(QPainter& p, QColor colour) {
  p.setBrush(colour);
}

}  // namespace art
