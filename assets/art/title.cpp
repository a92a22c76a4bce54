// SPDX-License-Identifier: GPL-3.0-or-later
#include "title.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

#include "art.h"
#include "tiles.h"

namespace art {

// Draws through Render at kTitleWidth x kTitleHeight, then copies the result onto an opaque image
// filled with the pale sky colour, so any pixel left transparent comes out as that colour.
QImage DrawTitle(const CharacterArt& player1, const CharacterArt& player2) {
  const QImage rendered = Render(kTitleWidth, kTitleHeight, [&](QPainter& p) {
    // A stretch of board: the start, a few squares, the goal.
    const char* tiles[] = {"start1", "normal", "susume", "HPup", "normal", "goal1"};
    QLinearGradient sky0(0, 0, 0, kTitleHeight - 80);
    sky0.setColorAt(0, QColor(110, 186, 240));
    sky0.setColorAt(1, QColor(214, 240, 253));
    p.fillRect(QRectF(0, 0, kTitleWidth, kTitleHeight), sky0);
    // The tiles sit at x -20, 60, ... 380, so six 80-wide tiles cover the 440-wide picture with 20
    // pixels cut at each side. The bottom of each tile meets the picture's bottom edge, and the
    // clip keeps only each tile's lower 100 pixels.
    for (int i = 0; i < 6; ++i) {
      // Only the ground of each tile: the signs would crowd the name.
      p.save();
      p.translate(i * 80 - 20, kTitleHeight - 150);
      p.setClipRect(QRectF(0, 50, 80, 100));
      DrawTile(p, tiles[i]);
      // restore drops the translation and the clip before the next tile is drawn.
      p.restore();
    }

    // The name, outlined so it reads on the sky.
    QFont font("IPAPGothic");
    font.setBold(true);
    font.setPixelSize(58);
    QPainterPath name;
    name.addText(0, 0, font, "まるぺこ");
    const QRectF nb = name.boundingRect();
    // Centres the name horizontally on its bounding box and puts its baseline at y 72.
    name.translate(kTitleWidth / 2.0 - nb.center().x(), 72);
    // The thick stroke goes down first and the fill is painted over it with no pen, so only the
    // outer half of the stroke, about 4.5 pixels, shows as a border.
    p.setPen(QPen(QColor(80, 40, 20), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(name);
    p.setPen(Qt::NoPen);
    QLinearGradient gold(0, 20, 0, 76);
    gold.setColorAt(0, QColor(255, 236, 120));
    gold.setColorAt(1, QColor(255, 150, 40));
    p.setBrush(gold);
    p.drawPath(name);

    QFont sub("IPAPGothic");
    sub.setBold(true);
    sub.setPixelSize(20);
    QPainterPath subtitle;
    subtitle.addText(0, 0, sub, "すごろく かけっこ レース");
    // The same centring and stroke-then-fill is used for the subtitle, at baseline 104.
    subtitle.translate(kTitleWidth / 2.0 - subtitle.boundingRect().center().x(), 104);
    p.setPen(QPen(QColor(255, 255, 255), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(subtitle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 150));
    p.drawPath(subtitle);

    // The two racers, large, neck and neck.
    Pose run = PoseOf("run01");
    p.save();
    p.translate(86, 78);
    p.scale(2.75, 2.75);
    player1.Sprite(p, run);
    p.restore();
    run = PoseOf("run03");
    p.save();
    p.translate(218, 90);
    p.scale(2.75, 2.75);
    player2.Sprite(p, run);
    p.restore();
  });
  QImage out(rendered.size(), QImage::Format_RGB32);
  out.fill(QColor(214, 240, 253));
  QPainter p(&out);
  p.drawImage(0, 0, rendered);
  return out;
}

}  // namespace art
