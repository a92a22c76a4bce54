// SPDX-License-Identifier: GPL-3.0-or-later
#include "tiles.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <stdexcept>

#include "art.h"

namespace art {
namespace {

// Looked up by tile name through Styles(); the plate colour also picks the signboard's colour in
// DrawTile.
struct TileStyle {
  QColor plate;
  QString sign;  // empty: no signboard
};

// Built once, on the first call, as a function-local static. Its keys are exactly the names
// DrawTile accepts; any other name makes DrawTile throw.
const std::map<std::string, TileStyle>& Styles() {
  static const std::map<std::string, TileStyle> styles = {
      {"modoru", {QColor(232, 84, 74), "もどる"}},
      {"HPup", {QColor(92, 190, 96), "ごはん"}},
      {"slotchange", {QColor(156, 110, 214), "スロット"}},
      {"normal", {QColor(240, 224, 180), ""}},
      {"yasumi", {QColor(90, 142, 224), "やすみ"}},
      {"susume", {QColor(243, 152, 43), "すすむ"}},
      {"start1", {QColor(236, 236, 240), "スタート"}},
      {"start2", {QColor(214, 214, 222), ""}},
      {"goal1", {QColor(246, 202, 64), "ゴール"}},
      {"goal2", {QColor(250, 226, 150), ""}},
      {"MasuBase", {QColor(196, 196, 200), ""}},
  };
  return styles;
}

const QColor kTileInk(60, 44, 32);

// Paints the backdrop shared by every tile in the 80 x 150 tile space: sky down to y 78, hills,
// grass from y 74 to the bottom, and a sandy path from y 80 to 144.
void Landscape(QPainter& p) {
  QLinearGradient sky(0, 0, 0, 78);
  sky.setColorAt(0, QColor(132, 200, 242));
  sky.setColorAt(1, QColor(214, 240, 253));
  p.fillRect(QRectF(0, 0, 80, 78), sky);
  // distant hills, periodic in 80 pixels so neighbouring tiles join up
  QPainterPath hills;
  hills.moveTo(0, 78);
  for (int x = 0; x <= 80; ++x)
    hills.lineTo(x, 64 - 6 * std::sin(x * 2 * M_PI / 80) - 2 * std::sin(x * 6 * M_PI / 80));
  hills.lineTo(80, 78);
  hills.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(150, 206, 126));
  p.drawPath(hills);
  // grass and the path
  p.fillRect(QRectF(0, 74, 80, 76), QColor(118, 192, 88));
  p.fillRect(QRectF(0, 80, 80, 64), QColor(232, 212, 160));
  p.fillRect(QRectF(0, 80, 80, 2), QColor(200, 176, 120));
  p.fillRect(QRectF(0, 142, 80, 2), QColor(200, 176, 120));
  p.setPen(QPen(QColor(86, 160, 64), 1.0));
  // Tufts at x = 3, 12, ... 75: nine above the path and nine below it.
  for (int x = 3; x < 80; x += 9) {
    p.drawLine(QPointF(x, 78), QPointF(x + 1.5, 74.5));
    p.drawLine(QPointF(x + 4, 149), QPointF(x + 5.5, 145.5));
  }
}

// The darker copy is drawn first, 3 pixels lower, so it shows only as a shadow beneath the plate
// face; the light strip is drawn last, over the face's top edge.
void Plate(QPainter& p, QColor colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour.darker(135));
  p.drawRoundedRect(QRectF(4, 87, 72, 54), 7, 7);
  p.setBrush(colour);
  Outline(p, colour.darker(160), 1.2);
  p.drawRoundedRect(QRectF(4, 84, 72, 53), 7, 7);
  p.setPen(Qt::NoPen);
  p.setBrush(colour.lighter(118));
  p.drawRoundedRect(QRectF(9, 87, 62, 5), 2.5, 2.5);
}

// `size` is the distance from the centre to the tip, and `s` mirrors every x offset when `right`
// is false. For example, at c = (40, 129) with size 13 pointing left, the tip is at x 27, the tail
// at x 53, the shaft 9.1 tall and the head 20.8 tall.
void Arrow(QPainter& p, QPointF c, double size, bool right, QColor fill) {
  const double s = right ? 1 : -1;
  QPainterPath a;
  a.moveTo(c.x() - s * size, c.y() - size * 0.35);
  a.lineTo(c.x() + s * size * 0.1, c.y() - size * 0.35);
  a.lineTo(c.x() + s * size * 0.1, c.y() - size * 0.8);
  a.lineTo(c.x() + s * size, c.y());
  a.lineTo(c.x() + s * size * 0.1, c.y() + size * 0.8);
  a.lineTo(c.x() + s * size * 0.1, c.y() + size * 0.35);
  a.lineTo(c.x() - s * size, c.y() + size * 0.35);
  a.closeSubpath();
  Outline(p, kTileInk, 1.0);
  p.setBrush(fill);
  p.drawPath(a);
}

// The outline is mirrored about c.x, with its top at c.y - s and its flat base at c.y + 0.8s. The
// dark band covers the lower part, from c.y + 0.1s to the base; with s = 7.5 the ball spans y
// 121.5 to 135.
void RiceBall(QPainter& p, QPointF c, double s) {
  QPainterPath ball;
  ball.moveTo(c.x(), c.y() - s);
  ball.cubicTo(c.x() + s * 0.5, c.y() - s, c.x() + s * 1.2, c.y() + s * 0.6, c.x() + s * 0.9,
               c.y() + s * 0.8);
  ball.lineTo(c.x() - s * 0.9, c.y() + s * 0.8);
  ball.cubicTo(c.x() - s * 1.2, c.y() + s * 0.6, c.x() - s * 0.5, c.y() - s, c.x(), c.y() - s);
  Outline(p, kTileInk, 1.0);
  p.setBrush(kWhite);
  p.drawPath(ball);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 60, 50));
  p.drawRect(QRectF(c.x() - s * 0.45, c.y() + s * 0.1, s * 0.9, s * 0.7));
}

// The foot is drawn first, then the filled shell over it; the inner ring is drawn with no brush,
// so only its outline shows.
void Snail(QPainter& p, QPointF c, double s) {
  Outline(p, kTileInk, 1.0);
  p.setBrush(QColor(240, 200, 150));
  p.drawRoundedRect(QRectF(c.x() - s * 1.2, c.y() + s * 0.2, s * 2.4, s * 0.6), s * 0.3, s * 0.3);
  p.setBrush(QColor(250, 230, 120));
  p.drawEllipse(QPointF(c.x() - s * 0.1, c.y() - s * 0.2), s * 0.75, s * 0.7);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(c.x() - s * 0.1, c.y() - s * 0.2), s * 0.35, s * 0.32);
  p.drawLine(QPointF(c.x() + s * 1.0, c.y() + s * 0.2), QPointF(c.x() + s * 1.2, c.y() - s * 0.5));
}

// The text is centred in a box 2 x size wide and 1.2 x size tall around c.
void Zz(QPainter& p, QPointF c, double size) {
  QFont f("IPAPGothic");
  f.setBold(true);
  f.setPixelSize(int(size));
  p.setFont(f);
  p.setPen(kTileInk);
  p.drawText(QRectF(c.x() - size, c.y() - size * 0.6, size * 2, size * 1.2), Qt::AlignCenter, "Zz");
}

// A row or column is started while its offset is inside r, so the last cells can run past it. For
// example, 8 x 51 with 4-pixel cells gives 2 columns and 13 rows, ending at 52. Cells whose row +
// col is odd are dark.
void Checker(QPainter& p, QRectF r, double cell) {
  p.setPen(Qt::NoPen);
  for (int row = 0; row * cell < r.height(); ++row)
    for (int col = 0; col * cell < r.width(); ++col) {
      p.setBrush((row + col) % 2 ? QColor(40, 40, 40) : kWhite);
      p.drawRect(QRectF(r.left() + col * cell, r.top() + row * cell, cell, cell));
    }
}

// The post is drawn before the board, which then covers its top pixel; the text is centred in the
// same rectangle as the board.
void Sign(QPainter& p, const QString& text, QColor colour) {
  Outline(p, kTileInk, 1.0);
  p.setBrush(QColor(150, 104, 60));
  p.drawRect(QRectF(38, 28, 4, 8));  // the post, mostly behind the walkers
  p.setBrush(QColor(255, 250, 236));
  Outline(p, colour.darker(140), 2.0);
  p.drawRoundedRect(QRectF(6, 4, 68, 25), 5, 5);
  QFont f("IPAPGothic");
  f.setBold(true);
  f.setPixelSize(14);
  p.setFont(f);
  p.setPen(colour.darker(170));
  p.drawText(QRectF(6, 4, 68, 25), Qt::AlignCenter, text);
}

// Places 16 pieces at scattered but fixed spots. x = 4 + (i * 29) % 72 stays within 4..75, and y =
// top + (i * 47) % (bottom - top), so bottom - top must be at least 1. With (90, 136), piece 1
// lands at (33, 91). save and restore keep each piece's translation and rotation from reaching the
// next one.
void Confetti(QPainter& p, double top, double bottom) {
  const QColor colours[] = {QColor(235, 80, 80), QColor(80, 160, 235), QColor(250, 200, 40),
                            QColor(110, 200, 90)};
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 16; ++i) {
    p.setBrush(colours[i % 4]);
    const double x = 4 + (i * 29) % 72, y = top + (i * 47) % int(bottom - top);
    p.save();
    p.translate(x, y);
    p.rotate(i * 37);
    p.drawRect(QRectF(-1.8, -1, 3.6, 2));
    p.restore();
  }
}

// Five flags, each 12 wide and spaced 16 apart along a line at y 10, cycling through three
// colours.
void Bunting(QPainter& p) {
  Outline(p, kTileInk, 0.8);
  p.drawLine(QPointF(0, 10), QPointF(80, 10));
  const QColor colours[] = {QColor(235, 80, 80), QColor(250, 200, 40), QColor(80, 160, 235)};
  for (int i = 0; i < 5; ++i) {
    QPainterPath flag;
    flag.moveTo(2 + i * 16, 10);
    flag.lineTo(14 + i * 16, 10);
    flag.lineTo(8 + i * 16, 21);
    flag.closeSubpath();
    p.setBrush(colours[i % 3]);
    p.drawPath(flag);
  }
}

}  // namespace

// An unknown name throws before anything is painted. Layers go backdrop, bunting (goal2 only, so
// the plate can overlap it), plate, sign, then the symbol. Everything assumes the 80 x 150
// coordinate space.
void DrawTile(QPainter& p, const std::string& name) {
  const auto it = Styles().find(name);
  if (it == Styles().end()) throw std::runtime_error("no tile \"" + name + "\"");
  const TileStyle& style = it->second;
  Landscape(p);
  if (name == "goal2") Bunting(p);
  Plate(p, style.plate);
  if (!style.sign.isEmpty())
    Sign(p, style.sign, style.plate == QColor(236, 236, 240) ? QColor(210, 60, 60) : style.plate);
  // The symbol sits low on the plate, where neither walker stands.
  const QPointF mark(40, 129);
  if (name == "modoru") {
    Arrow(p, mark, 13, false, QColor(255, 236, 230));
  } else if (name == "susume") {
    // Two smaller arrows, 16 pixels apart and centred on x 41.
    Arrow(p, QPointF(33, 129), 10, true, QColor(255, 244, 220));
    Arrow(p, QPointF(49, 129), 10, true, QColor(255, 244, 220));
  } else if (name == "HPup") {
    RiceBall(p, mark, 7.5);
  } else if (name == "slotchange") {
    Snail(p, mark, 8);
  } else if (name == "yasumi") {
    Zz(p, mark, 13);
  } else if (name == "start1") {
    // A two-cell-wide chequered strip down the plate's right side.
    Checker(p, QRectF(62, 85, 8, 51), 4);
  } else if (name == "start2") {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 170, 182));
    // Three small grey ovals at x 22, 40 and 58.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(22 + i * 18, 128), 3, 2);
  } else if (name == "goal1") {
    Checker(p, QRectF(8, 123, 64, 12), 4);
    Outline(p, kTileInk, 1.0);
    // The post rises from the plate top, y 84, to y 52, where a 2 x 2 chequered flag hangs to its
    // right.
    p.drawLine(QPointF(72, 84), QPointF(72, 52));  // the goal post
    Checker(p, QRectF(72, 52, 8, 8), 4);
  } else if (name == "goal2") {
    Confetti(p, 90, 136);
  } else if (name == "MasuBase") {
    // Two short grey strokes on an otherwise blank plate.
    Outline(p, QColor(150, 150, 156), 1.0);
    p.drawLine(QPointF(20, 120), QPointF(30, 126));
    p.drawLine(QPointF(52, 112), QPointF(60, 118));
  }
}

}  // namespace art
