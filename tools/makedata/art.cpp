/*
 * Renders drawings supersampled and turns them into the 0xRRGGBB pixel lists that image archives
 * take, where pure white is kept for transparency. Render has a callback paint on an image kScale
 * times the target size, then scales it down smoothly. SpritePixels and OpaquePixels then flatten
 * the result, and Star, Outline and Fill are small painter helpers for the drawings.
 */
#include "art.h"

#include <cmath>

namespace art {

QImage Render(int w, int h, const DrawFn& draw) {
  QImage big(w * kScale, h * kScale, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  {
    // The painter lives in its own block so it has finished painting before the image is scaled
    // and returned.
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // With the painter scaled, the callback draws in target-size pixel coordinates while painting
    // at full resolution.
    p.scale(kScale, kScale);
    draw(p);
  }
  return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

namespace {
std::uint32_t NotWhite(std::uint32_t rgb) {
  // Opaque pure white is nudged to 0xFEFEFE so that only pixels meant to be transparent come out
  // as 0xFFFFFF.
  return rgb == 0xFFFFFFu ? 0xFEFEFEu : rgb;
}
}  // namespace

std::vector<std::uint32_t> SpritePixels(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> px;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      px.push_back((line[x] >> 24) < 128 ? 0xFFFFFFu : NotWhite(line[x] & 0xFFFFFFu));
  }
  return px;
}

std::vector<std::uint32_t> OpaquePixels(const QImage& source, QColor ground) {
  QImage flat(source.size(), QImage::Format_RGB32);
  flat.fill(ground);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, source);
  }
  std::vector<std::uint32_t> px;
  for (int y = 0; y < flat.height(); ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(flat.constScanLine(y));
    for (int x = 0; x < flat.width(); ++x) px.push_back(NotWhite(line[x] & 0xFFFFFFu));
  }
  return px;
}

QPainterPath Star(QPointF c, double outer, double inner, double rotationDeg) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? inner : outer;
    // Ten points at 36° steps, alternating outer and inner radius and starting at rotationDeg. At
    // -90 the first outer point lies straight up, since Qt's y axis points down.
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

void Outline(QPainter& p, QColor colour, double width) {
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Fill(QPainter& p, QColor colour) {
  p.setBrush(colour);
}

}  // namespace art
