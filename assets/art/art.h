// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing helpers shared by the default data set's pictures. Everything is
// drawn in code at four times the final size and scaled down, so the art is
// smooth and every build makes the same pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <functional>

namespace art {

inline constexpr int kScale = 4;
// White is transparent in sprites and tiles; this is the white they may show.
inline const QColor kWhite(254, 254, 254);

using DrawFn = std::function<void(QPainter&)>;

// Draws `draw` in w x h coordinates onto a transparent canvas and returns the
// smooth result at w x h, with straight (non-premultiplied) alpha.
QImage Render(int w, int h, const DrawFn& draw);

// Shapes used by several pictures.
QPainterPath Star(QPointF centre, double outer, double inner, double rotationDeg = -90);
void Outline(QPainter& p, QColor colour, double width);
void Fill(QPainter& p, QColor colour);

}  // namespace art
