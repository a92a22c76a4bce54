// SPDX-License-Identifier: GPL-3.0-or-later
#include "characters.h"

#include <QPainterPath>
#include <cmath>
#include <map>

#include "art.h"

namespace art {
namespace {

// Ink for the outlines, lids, brows and mouths of both characters.
const QColor kCharacterInk(58, 36, 24);
// Sprites are shrunk to 80% about the foot point in PlaceSprite, leaving room in the cell.
constexpr double kSpriteScale = 0.8;

// --- Pieces shared by both characters ---------------------------------------

void SideEye(QPainter& p, QPointF c, double rx, double ry, Eyes eyes, QColor iris) {
  // Blink sets its own pen below; the open eye resets this after its outlined white.
  p.setPen(Qt::NoPen);
  // A blink is only a closed lid, the lower arc from 200 to 340 degrees (Qt counts in sixteenths),
  // so it returns before any white or iris is drawn.
  if (eyes == Eyes::Blink) {
    Outline(p, kCharacterInk, 1.1);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(c.x() - rx, c.y() - ry * 0.4, 2 * rx, ry * 0.9), 200 * 16, 140 * 16);
    return;
  }
  // Wide grows the white by 25% while the iris below shrinks from 0.85 to 0.55 of the eye, so more
  // white shows around it.
  const double grow = eyes == Eyes::Wide ? 1.25 : 1.0;
  Fill(p, kWhite);
  Outline(p, kCharacterInk, 0.7);
  p.drawEllipse(c, rx * 1.15 * grow, ry * 1.05 * grow);
  p.setPen(Qt::NoPen);
  Fill(p, iris);
  const double pr = eyes == Eyes::Wide ? 0.55 : 0.85;
  // The iris and pupil sit toward +x, the way the sprites face, with the highlight up and back.
  p.drawEllipse(QPointF(c.x() + rx * 0.25, c.y()), rx * pr, ry * pr);
  Fill(p, QColor(20, 16, 16));
  p.drawEllipse(QPointF(c.x() + rx * 0.35, c.y() + ry * 0.05), rx * pr * 0.55, ry * pr * 0.6);
  Fill(p, kWhite);
  p.drawEllipse(QPointF(c.x() + rx * 0.05, c.y() - ry * 0.35), rx * 0.32, ry * 0.28);
}

// Draws a teardrop with its point 2.2 s above c and its round base 1.2 s below, built from two
// mirrored curves, so s scales the whole drop.
void SweatDrop(QPainter& p, QPointF c, double s) {
  QPainterPath drop;
  drop.moveTo(c.x(), c.y() - 2.2 * s);
  drop.cubicTo(c.x() + 1.6 * s, c.y() - 0.2 * s, c.x() + 1.3 * s, c.y() + 1.2 * s, c.x(),
               c.y() + 1.2 * s);
  drop.cubicTo(c.x() - 1.3 * s, c.y() + 1.2 * s, c.x() - 1.6 * s, c.y() - 0.2 * s, c.x(),
               c.y() - 2.2 * s);
  Outline(p, QColor(40, 90, 160), 0.6);
  Fill(p, QColor(140, 200, 255));
  p.drawPath(drop);
}

// Three strokes 7 apart, each 1.5 further right, at the left edge behind a forward-facing sprite.
// They are drawn inside PlaceSprite's transform, so they shrink and lean with the body.
void SpeedLines(QPainter& p, double top) {
  Outline(p, QColor(120, 120, 140), 1.0);
  for (int i = 0; i < 3; ++i)
    p.drawLine(QPointF(1 + i * 1.5, top + i * 7), QPointF(8 + i * 1.5, top + i * 7));
}

void Leg(QPainter& p, QPointF hip, QPointF foot, QColor colour, double width, QColor footColour,
         double footLen) {
  // The ink stroke is 1.2 wider than the coloured one drawn over it, leaving a 0.6 dark rim on
  // each side of the leg.
  Outline(p, kCharacterInk, width + 1.2);
  p.drawLine(hip, foot);
  Outline(p, colour, width);
  p.drawLine(hip, foot);
  Outline(p, kCharacterInk, 0.8);
  Fill(p, footColour);
  // The foot reaches 35% of footLen behind the ankle and 65% ahead, and is 3.2 tall and centred on
  // the ground row.
  p.drawEllipse(QRectF(foot.x() - footLen * 0.35, foot.y() - 1.6, footLen, 3.2));
}

// Feet for a pose: the front foot forward by phase, lifted while moving.
std::pair<QPointF, QPointF> Feet(QPointF hipBack, QPointF hipFront, const Pose& pose,
                                 double ground) {
  // Example for walk01 (stride 5, phase 1): the back foot lands 5 behind its hip and the front
  // foot 5 ahead. With stride 0 both feet sit under the hips.
  const double swing = pose.stride * pose.legPhase;
  // Only the leading foot is lifted, by 1.5 per unit of phase. A still pose (stride 0) lifts
  // neither foot, whatever its phase.
  const double lift = pose.stride > 0 ? std::abs(pose.legPhase) * 1.5 : 0;
  return {QPointF(hipBack.x() - swing, ground - (pose.legPhase < 0 ? lift : 0)),
          QPointF(hipFront.x() + swing, ground - (pose.legPhase > 0 ? lift : 0))};
}

// Sets up a sprite's drawing: a little smaller than the cell, feet on its
// bottom row (the two racers share rows 60 to 89 of the board, player 2 in
// front, and the one behind must still show), leaning with the pose.
void PlaceSprite(QPainter& p, const Pose& pose, double ground, double speedLinesTop) {
  // Moving the pivot to (25, ground) before scaling and rotating keeps that point fixed, so the
  // shrunk, leaning sprite still stands on its ground row. A positive lean rotates clockwise,
  // tipping the head toward +x.
  p.translate(25, ground);
  p.scale(kSpriteScale, kSpriteScale);
  p.rotate(pose.lean);
  p.translate(-25, -ground);
  // Speed lines are drawn after the transform, so they lean and shrink with the sprite.
  if (pose.speedLines) SpeedLines(p, speedLinesTop);
}

// Portrait background by mood.
void MoodBackground(QPainter& p, Face face, QColor pastel) {
  // The whole 100 x 135 portrait canvas, painted first so that the portrait comes out opaque.
  const QRectF all(0, 0, 100, 135);
  p.setPen(Qt::NoPen);
  switch (face) {
    case Face::Gladness: {
      Fill(p, QColor(255, 222, 120));
      p.drawRect(all);
      Fill(p, QColor(255, 240, 180));
      // Even i only, giving six 30-degree wedges with gaps between them. Their radius of 150 runs
      // past every edge of the canvas from the centre (50, 70).
      for (int i = 0; i < 12; i += 2) {
        QPainterPath ray;
        ray.moveTo(50, 70);
        const double a0 = i * M_PI / 6, a1 = (i + 1) * M_PI / 6;
        ray.lineTo(50 + 150 * std::cos(a0), 70 + 150 * std::sin(a0));
        ray.lineTo(50 + 150 * std::cos(a1), 70 + 150 * std::sin(a1));
        ray.closeSubpath();
        p.drawPath(ray);
      }
      break;
    }
    case Face::Sadness:
      Fill(p, QColor(150, 168, 192));
      p.drawRect(all);
      Outline(p, QColor(120, 136, 165), 1.4);
      // Streak lengths vary with 30 + (x*7) % 20. For example, x = 8 gives 56 % 20 = 16, so that
      // streak ends at 46.
      for (int x = 8; x < 100; x += 9) p.drawLine(QPointF(x, 0), QPointF(x, 30 + (x * 7) % 20));
      break;
    case Face::Regrettable:
      Fill(p, QColor(204, 170, 226));
      p.drawRect(all);
      Outline(p, QColor(170, 120, 200), 1.6);
      for (int y = 10; y < 135; y += 22) {
        QPainterPath zig;
        zig.moveTo(0, y);
        // Points every 10 along x alternate between y and y + 5, giving a zigzag. The brush is
        // cleared so that the open path is not filled.
        for (int x = 0; x <= 100; x += 10) zig.lineTo(x, y + (x / 10 % 2 ? 5 : 0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(zig);
      }
      break;
    case Face::Cry:
      Fill(p, QColor(160, 210, 240));
      p.drawRect(all);
      Fill(p, QColor(200, 232, 250));
      p.setPen(Qt::NoPen);
      // Fixed multipliers scatter the 14 dots the same way on every build: i = 1 lands at (37,
      // 53).
      for (int i = 0; i < 14; ++i) p.drawEllipse(QPointF((i * 37) % 100, (i * 53) % 135), 2.5, 3.5);
      break;
    case Face::Ordinary:
      Fill(p, pastel);
      p.drawRect(all);
      Fill(p, pastel.darker(108));
      for (int y = 6; y < 135; y += 12)
        for (int x = (y / 12 % 2) * 6 + 3; x < 100; x += 12) p.drawEllipse(QPointF(x, y), 1.6, 1.6);
      break;
  }
}

// The 2-wide border is inset by 1 so the whole stroke stays inside the 100 x 135 canvas.
void Frame(QPainter& p, QColor colour) {
  p.setBrush(Qt::NoBrush);
  Outline(p, colour, 2.0);
  p.drawRect(QRectF(1, 1, 98, 133));
}

// Front-view eyes and mouths for portraits.
void FrontEyes(QPainter& p, QPointF left, QPointF right, double r, Face face, QColor iris) {
  // dir is -1 for the left eye and +1 for the right eye, mirroring every slanted shape about the
  // face's centre.
  for (int side = 0; side < 2; ++side) {
    const QPointF c = side ? right : left;
    const double dir = side ? 1 : -1;
    switch (face) {
      case Face::Gladness:
        Outline(p, kCharacterInk, 2.4);
        p.setBrush(Qt::NoBrush);
        // Upper arc from 20 to 160 degrees: closed, upturned eyes.
        p.drawArc(QRectF(c.x() - r, c.y() - r * 0.6, 2 * r, 1.6 * r), 20 * 16, 140 * 16);
        break;
      case Face::Cry: {
        Outline(p, kCharacterInk, 2.4);
        p.setBrush(Qt::NoBrush);
        QPainterPath squeeze;  // > <
        // For the left eye the stroke starts outside at c.x - r and points in to c.x + 0.7r,
        // making ">". The right eye mirrors it to "<".
        squeeze.moveTo(c.x() + dir * r, c.y() - r * 0.7);
        squeeze.lineTo(c.x() - dir * r * 0.7, c.y());
        squeeze.lineTo(c.x() + dir * r, c.y() + r * 0.7);
        p.drawPath(squeeze);
        break;
      }
      default: {
        Fill(p, kWhite);
        Outline(p, kCharacterInk, 1.4);
        p.drawEllipse(c, r, r * 1.25);
        p.setPen(Qt::NoPen);
        Fill(p, iris);
        // Sadness drops the iris, pupil and highlight by a quarter of r, so the eyes look down.
        const double look = face == Face::Sadness ? 0.25 * r : 0;
        p.drawEllipse(QPointF(c.x(), c.y() + look), r * 0.72, r * 0.9);
        Fill(p, QColor(20, 16, 16));
        p.drawEllipse(QPointF(c.x(), c.y() + look + 0.1 * r), r * 0.42, r * 0.55);
        Fill(p, kWhite);
        p.drawEllipse(QPointF(c.x() - r * 0.28, c.y() - r * 0.35 + look), r * 0.26, r * 0.26);
        if (face == Face::Sadness) {  // heavy upper lids
          Fill(p, iris.darker(180));
          // The darker chord covers the top of the eye as a heavy lid. The slanted line above it
          // is the brow.
          p.drawChord(QRectF(c.x() - r * 1.05, c.y() - r * 1.35, 2.1 * r, 2.5 * r), 20 * 16,
                      140 * 16);
          Outline(p, kCharacterInk, 1.8);
          p.drawLine(QPointF(c.x() - dir * r * 0.8, c.y() - r * 1.95),
                     QPointF(c.x() + dir * r, c.y() - r * 1.45));
        }
        if (face == Face::Regrettable) {
          Outline(p, kCharacterInk, 2.6);
          // A brow sloping down toward the nose, drawn only for Regrettable.
          p.drawLine(QPointF(c.x() + dir * r * 1.1, c.y() - r * 2.0),
                     QPointF(c.x() - dir * r * 0.6, c.y() - r * 1.35));
        }
      }
    }
  }
  // The tears are drawn after both eyes so that they lie over them. Each stream runs 70 units down
  // from just below its eye.
  if (face == Face::Cry) {  // streams of tears
    p.setPen(Qt::NoPen);
    Fill(p, QColor(90, 170, 240, 230));
    for (QPointF c : {left, right}) {
      QPainterPath stream;
      stream.moveTo(c.x() - 3, c.y() + r * 0.5);
      stream.cubicTo(c.x() - 7, c.y() + 25, c.x() - 4, c.y() + 45, c.x() - 7, c.y() + 70);
      stream.lineTo(c.x() + 5, c.y() + 70);
      stream.cubicTo(c.x() + 6, c.y() + 45, c.x() + 9, c.y() + 25, c.x() + 3, c.y() + r * 0.5);
      stream.closeSubpath();
      p.drawPath(stream);
    }
  }
}

void Mouth(QPainter& p, QPointF c, double w, Face face, QColor inside) {
  switch (face) {
    case Face::Gladness: {
      QPainterPath m;
      m.moveTo(c.x() - w, c.y() - 2);
      // The corners sit 2 above c and the control point sits w * 1.4 below, so the closed path is
      // an open grin filled with `inside`. The pink ellipse is the tongue.
      m.quadTo(c.x(), c.y() + w * 1.4, c.x() + w, c.y() - 2);
      m.closeSubpath();
      Outline(p, kCharacterInk, 1.6);
      Fill(p, inside);
      p.drawPath(m);
      p.setPen(Qt::NoPen);
      Fill(p, QColor(255, 120, 130));
      p.drawEllipse(QPointF(c.x(), c.y() + w * 0.45), w * 0.45, w * 0.22);
      break;
    }
    case Face::Sadness:
      Outline(p, kCharacterInk, 1.8);
      p.setBrush(Qt::NoBrush);
      // Upper arc (30 to 150 degrees) placed below c, a frown.
      p.drawArc(QRectF(c.x() - w * 0.6, c.y() + 1, w * 1.2, w * 0.9), 30 * 16, 120 * 16);
      break;
    case Face::Regrettable: {
      Outline(p, kCharacterInk, 1.6);
      Fill(p, kWhite);
      // Gritted teeth: one horizontal line through the middle and three dividers at quarters of
      // the width.
      const QRectF teeth(c.x() - w * 0.8, c.y() - w * 0.25, w * 1.6, w * 0.55);
      p.drawRoundedRect(teeth, 2, 2);
      Outline(p, kCharacterInk, 1.0);
      p.drawLine(QPointF(teeth.left(), teeth.center().y()),
                 QPointF(teeth.right(), teeth.center().y()));
      for (int i = 1; i < 4; ++i) {
        const double x = teeth.left() + teeth.width() * i / 4;
        p.drawLine(QPointF(x, teeth.top()), QPointF(x, teeth.bottom()));
      }
      break;
    }
    case Face::Cry:
      Outline(p, kCharacterInk, 1.6);
      Fill(p, inside);
      p.drawEllipse(QPointF(c.x(), c.y() + 3), w * 0.8, w * 0.7);
      p.setPen(Qt::NoPen);
      Fill(p, QColor(255, 120, 130));
      p.drawEllipse(QPointF(c.x(), c.y() + 3 + w * 0.35), w * 0.45, w * 0.25);
      break;
    case Face::Ordinary:
      Outline(p, kCharacterInk, 1.8);
      p.setBrush(Qt::NoBrush);
      // Lower arc (200 to 340 degrees), a small smile.
      p.drawArc(QRectF(c.x() - w * 0.6, c.y() - w * 0.5, w * 1.2, w * 0.9), 200 * 16, 140 * 16);
      break;
  }
}

void Sparkles(QPainter& p) {
  Outline(p, QColor(230, 160, 20), 0.8);
  Fill(p, QColor(255, 250, 200));
  // Four stars at fixed points near the corners of the 100 x 135 portrait.
  for (QPointF c : {QPointF(14, 22), QPointF(86, 30), QPointF(90, 66), QPointF(10, 60)})
    p.drawPath(Star(c, 6, 2.2));
}

void AngerMark(QPainter& p, QPointF c) {
  Outline(p, QColor(220, 40, 40), 2.2);
  for (int q = 0; q < 4; ++q) {
    // q picks the quadrant: q = 0 gives (-, -), 1 gives (+, -), 2 gives (-, +) and 3 gives (+, +).
    // Each curve bends around the point (±2, ±2) near the centre.
    const double sx = q % 2 ? 1 : -1, sy = q / 2 ? 1 : -1;
    QPainterPath arc;
    arc.moveTo(c.x() + sx * 2, c.y() + sy * 6);
    arc.quadTo(c.x() + sx * 2, c.y() + sy * 2, c.x() + sx * 6, c.y() + sy * 2);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
  }
}

// --- Sapolu: a round tangerine chick with a sprout on its head -------------

class Sapolu : public CharacterArt {
 public:
  // Both the body fill and, darkened, the wings use this colour.
  QColor Body() const override { return QColor(255, 166, 48); }

  void Sprite(QPainter& p, const Pose& pose) const override {
    // Sprite pictures are painted back to front: the back leg, body, sprout, eye, beak, wing,
    // front leg and finally the sweat.
    const double ground = 57.5;
    // Saved here and restored at the end, so the caller's transform, pen and brush are unchanged
    // afterwards.
    p.save();
    PlaceSprite(p, pose, ground, 26);
    const auto [back, front] = Feet(QPointF(21, 49), QPointF(29, 49), pose, ground);
    const QColor leg(214, 112, 34);
    // The hips move only half of the bob, so the legs stretch and squash as the body bobs. The
    // back leg is darkened to sit behind the body.
    Leg(p, QPointF(21, 48 + pose.bob * 0.5), back, leg.darker(115), 2.0, leg.darker(115), 6);
    const double y = pose.bob;
    // wing behind the body when arms are up
    Outline(p, kCharacterInk, 1.1);
    Fill(p, Body());
    p.drawEllipse(QPointF(25, 35 + y), 16.5, 15.5);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(255, 230, 180));
    p.drawEllipse(QPointF(29, 40 + y), 10, 8);
    // sprout
    Outline(p, QColor(40, 110, 40), 1.2);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(24, 20 + y), QPointF(23, 14 + y));
    p.save();
    p.translate(23, 14 + y);
    // The leaf sways with the arm swing, 8 degrees per unit of arm.
    p.rotate(-35 + pose.arm * 8);
    Outline(p, QColor(40, 110, 40), 0.9);
    Fill(p, QColor(100, 190, 70));
    p.drawEllipse(QRectF(-1, -3, 9, 5));
    p.restore();
    SideEye(p, QPointF(32, 30 + y), 3.0, 3.9, pose.eyes, QColor(60, 40, 30));
    p.setPen(Qt::NoPen);
    Fill(p, QColor(255, 120, 110));
    p.drawEllipse(QPointF(34.5, 37 + y), 3, 1.8);
    // beak, open when wide-eyed
    Outline(p, kCharacterInk, 0.9);
    Fill(p, QColor(240, 96, 30));
    QPainterPath beak;
    beak.moveTo(39, 31.5 + y);
    // When wide-eyed the upper beak tip rises by 1 and a lower jaw is added below it, so the beak
    // opens.
    beak.lineTo(45.5, 34 + y - (pose.eyes == Eyes::Wide ? 1 : 0));
    beak.lineTo(39, 36.5 + y);
    beak.closeSubpath();
    p.drawPath(beak);
    if (pose.eyes == Eyes::Wide) {
      QPainterPath lower;
      lower.moveTo(39, 36 + y);
      lower.lineTo(44, 38 + y);
      lower.lineTo(39, 38.5 + y);
      lower.closeSubpath();
      p.drawPath(lower);
    }
    // wing
    p.save();
    p.translate(20, 36 + y);
    // Arms up holds the wing at -70 degrees. Otherwise it swings 25 degrees per unit of arm.
    p.rotate(pose.armsUp ? -70 : pose.arm * 25);
    Outline(p, kCharacterInk, 0.9);
    Fill(p, Body().darker(112));
    p.drawEllipse(QRectF(-3, -3, 10, 7));
    p.restore();
    // The front leg comes last so that it overlaps the body and the wing.
    Leg(p, QPointF(29, 48 + pose.bob * 0.5), front, leg, 2.0, leg, 6);
    if (pose.sweat) SweatDrop(p, QPointF(12, 22 + y), 1.6);
    p.restore();
  }

  void Portrait(QPainter& p, Face face) const override {
    MoodBackground(p, face, QColor(255, 240, 214));
    // Sadness sinks the whole figure by 6 and gladness raises it by 3. Every part below adds this
    // y offset.
    const double y = face == Face::Sadness ? 6 : face == Face::Gladness ? -3 : 0;
    // wings
    Outline(p, kCharacterInk, 1.6);
    Fill(p, Body().darker(112));
    // Opposite tilts for the two wings (mirrored at the rotate) raise both wings for gladness and
    // lower both for crying.
    const double wingTilt = face == Face::Gladness ? -40 : face == Face::Cry ? 25 : 0;
    for (int side = 0; side < 2; ++side) {
      p.save();
      p.translate(side ? 86 : 14, 104 + y);
      p.rotate(side ? -wingTilt : wingTilt);
      p.drawEllipse(QRectF(-9, -14, 18, 28));
      p.restore();
    }
    // body is the face
    Fill(p, Body());
    // The radius-40 body fills most of the frame. FrontEyes and Mouth are then drawn on it as the
    // face.
    p.drawEllipse(QPointF(50, 88 + y), 40, 40);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(255, 230, 180));
    p.drawEllipse(QPointF(50, 112 + y), 26, 18);
    // sprout
    Outline(p, QColor(40, 110, 40), 2.2);
    p.drawLine(QPointF(50, 50 + y), QPointF(50, 36 + y));
    Outline(p, QColor(40, 110, 40), 1.4);
    Fill(p, QColor(100, 190, 70));
    for (int side = 0; side < 2; ++side) {
      p.save();
      p.translate(50, 38 + y);
      p.rotate(side ? -30 : 210);
      p.drawEllipse(QRectF(0, -5, 17, 10));
      p.restore();
    }
    FrontEyes(p, QPointF(35, 78 + y), QPointF(65, 78 + y), 7.5, face, QColor(90, 60, 40));
    p.setPen(Qt::NoPen);
    // Alpha 0 hides the cheeks for sadness while keeping one draw path for every face.
    Fill(p, QColor(255, 120, 110, face == Face::Sadness ? 0 : 200));
    p.drawEllipse(QPointF(22, 94 + y), 6, 3.5);
    p.drawEllipse(QPointF(78, 94 + y), 6, 3.5);
    // beak above the mouth
    Outline(p, kCharacterInk, 1.4);
    Fill(p, QColor(240, 96, 30));
    QPainterPath beak;
    beak.moveTo(43, 88 + y);
    beak.lineTo(57, 88 + y);
    beak.lineTo(50, 96 + y);
    beak.closeSubpath();
    p.drawPath(beak);
    Mouth(p, QPointF(50, 102 + y), 9, face, QColor(150, 40, 30));
    if (face == Face::Gladness) Sparkles(p);
    if (face == Face::Regrettable) {
      // The anger mark sits at a fixed spot without y, since y is 0 for Regrettable.
      AngerMark(p, QPointF(78, 56));
      SweatDrop(p, QPointF(20, 62), 3.2);
    }
    if (face == Face::Sadness) SweatDrop(p, QPointF(82, 66), 2.6);
    Frame(p, QColor(150, 80, 20));
  }
};

// --- Kirande: a slender star-marked cat with long ears and tail ------------

class Kirande : public CharacterArt {
 public:
  // Used for the body, head, ears, tail, arm and front leg. The back leg uses a darker shade of
  // it.
  QColor Body() const override { return QColor(104, 116, 232); }

  void Sprite(QPainter& p, const Pose& pose) const override {
    const double ground = 58;
    p.save();
    PlaceSprite(p, pose, ground, 30);
    const double y = pose.bob;
    const QColor dark = Body().darker(125);
    // tail
    QPainterPath tail;
    tail.moveTo(15, 44 + y);
    // The tail tip moves with the arm swing, 3 per unit of arm along x.
    tail.cubicTo(4, 44 + y, 2 + pose.arm * 2, 32 + y, 8 + pose.arm * 3, 24 + y);
    // The ink is drawn 4.6 wide and then the body colour 3.0 wide over it, the same rim technique
    // as in Leg.
    Outline(p, kCharacterInk, 4.6);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    Outline(p, Body(), 3.0);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(255, 214, 80));
    // The star is centred on the tail's end point (8 + arm * 3, 24 + y), nudged 0.5 upward.
    p.drawPath(Star(QPointF(8 + pose.arm * 3, 23.5 + y), 2.6, 1.1));
    const auto [back, front] = Feet(QPointF(20, 49), QPointF(29, 49), pose, ground);
    Leg(p, QPointF(20, 47 + y * 0.5), back, dark, 2.6, dark, 5.5);
    // body
    Outline(p, kCharacterInk, 1.1);
    Fill(p, Body());
    p.drawEllipse(QPointF(25, 41 + y), 10.5, 9);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(224, 228, 255));
    p.drawEllipse(QPointF(29.5, 43 + y), 5, 6.5);
    // ears
    Outline(p, kCharacterInk, 1.0);
    Fill(p, Body());
    QPainterPath earBack, earFront;
    earBack.moveTo(21, 16 + y);
    // The ear tips shift back by a twentieth of the lean, so the ears trail when running.
    earBack.lineTo(19 - pose.lean * 0.05, 1.5 + y);
    earBack.lineTo(28, 12 + y);
    earFront.moveTo(28, 12 + y);
    earFront.lineTo(33 - pose.lean * 0.05, 0.5 + y);
    earFront.lineTo(37, 14 + y);
    p.drawPath(earBack);
    p.drawPath(earFront);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(255, 160, 200));
    QPainterPath inner;
    // Only the front ear gets a pink inside.
    inner.moveTo(30, 12 + y);
    inner.lineTo(33, 4 + y);
    inner.lineTo(35, 13 + y);
    p.drawPath(inner);
    // head
    Outline(p, kCharacterInk, 1.1);
    Fill(p, Body());
    p.drawEllipse(QPointF(29, 21 + y), 10.5, 9.5);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(224, 228, 255));
    p.drawEllipse(QPointF(35.5, 25 + y), 5.5, 4.2);
    Fill(p, QColor(255, 214, 80));
    p.drawPath(Star(QPointF(25.5, 15.5 + y), 2.8, 1.2));
    SideEye(p, QPointF(33, 19.5 + y), 2.4, 3.4, pose.eyes, QColor(40, 170, 100));
    Fill(p, QColor(255, 120, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(40.5, 23.5 + y), 1.3, 1.0);
    Outline(p, kCharacterInk, 0.6);
    p.drawLine(QPointF(38, 26 + y), QPointF(44, 25 + y));
    p.drawLine(QPointF(38, 27 + y), QPointF(44, 28.5 + y));
    // Wide eyes add an open mouth below the whiskers.
    if (pose.eyes == Eyes::Wide) {
      Fill(p, QColor(150, 40, 60));
      p.drawEllipse(QPointF(37.5, 28 + y), 1.4, 1.1);
    }
    // arm
    p.save();
    p.translate(27, 36 + y);
    // Arms up raises the arm to -150 degrees. Otherwise it hangs at 60 and swings 45 degrees per
    // unit of arm.
    p.rotate(pose.armsUp ? -150 : 60 - pose.arm * 45);
    Outline(p, kCharacterInk, 3.4);
    p.drawLine(QPointF(0, 0), QPointF(7, 0));
    Outline(p, Body(), 2.2);
    p.drawLine(QPointF(0, 0), QPointF(7, 0));
    p.restore();
    // The front leg is drawn in the body colour over the body, matching the arm.
    Leg(p, QPointF(29, 47 + y * 0.5), front, Body(), 2.6, Body(), 5.5);
    if (pose.sweat) SweatDrop(p, QPointF(18, 22 + y), 1.5);
    p.restore();
  }

  void Portrait(QPainter& p, Face face) const override {
    MoodBackground(p, face, QColor(226, 230, 255));
    const double y = face == Face::Sadness ? 5 : face == Face::Gladness ? -3 : 0;
    // Sad and crying faces tilt each ear a further 18 degrees outward, 30 in all instead of 12.
    const double earDroop = face == Face::Sadness || face == Face::Cry ? 18 : 0;
    // shoulders
    Outline(p, kCharacterInk, 1.6);
    Fill(p, Body());
    // Centred at y 138, below the 135-high canvas, so only the tops of the shoulders show.
    p.drawEllipse(QPointF(50, 138), 38, 26);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(224, 228, 255));
    p.drawEllipse(QPointF(50, 138), 16, 18);
    // ears
    Outline(p, kCharacterInk, 1.6);
    for (int side = 0; side < 2; ++side) {
      p.save();
      p.translate(side ? 68 : 32, 54 + y);
      // The left ear turns by a negative angle and the right ear by a positive one, so both lean
      // outward.
      p.rotate((side ? 1 : -1) * (12 + earDroop));
      Fill(p, Body());
      QPainterPath ear;
      ear.moveTo(-10, 6);
      ear.lineTo(0, -40);
      ear.lineTo(10, 6);
      ear.closeSubpath();
      p.drawPath(ear);
      p.setPen(Qt::NoPen);
      Fill(p, QColor(255, 160, 200));
      QPainterPath inner;
      inner.moveTo(-5, 2);
      inner.lineTo(0, -30);
      inner.lineTo(5, 2);
      inner.closeSubpath();
      p.drawPath(inner);
      Outline(p, kCharacterInk, 1.6);
      p.restore();
    }
    // head
    Fill(p, Body());
    p.drawEllipse(QPointF(50, 82 + y), 34, 31);
    p.setPen(Qt::NoPen);
    Fill(p, QColor(224, 228, 255));
    p.drawEllipse(QPointF(50, 97 + y), 18, 13);
    Fill(p, QColor(255, 214, 80));
    Outline(p, QColor(200, 150, 20), 1.0);
    // The star mark on the forehead is outlined, unlike the unoutlined star on the sprite's head.
    p.drawPath(Star(QPointF(50, 60 + y), 7.5, 3.2));
    FrontEyes(p, QPointF(36, 80 + y), QPointF(64, 80 + y), 7, face, QColor(40, 170, 100));
    p.setPen(Qt::NoPen);
    Fill(p, QColor(255, 120, 160));
    p.drawEllipse(QPointF(50, 91 + y), 3.2, 2.3);
    Outline(p, kCharacterInk, 1.0);
    for (int side = 0; side < 2; ++side) {
      const double s = side ? 1 : -1;
      // Whiskers on each side: s mirrors them, and they run from 20 to 36 out from the centre
      // line.
      p.drawLine(QPointF(50 + s * 20, 94 + y), QPointF(50 + s * 36, 91 + y));
      p.drawLine(QPointF(50 + s * 20, 98 + y), QPointF(50 + s * 36, 100 + y));
    }
    Mouth(p, QPointF(50, 101 + y), 8, face, QColor(130, 30, 60));
    if (face == Face::Gladness) Sparkles(p);
    if (face == Face::Regrettable) {
      AngerMark(p, QPointF(80, 50));
      SweatDrop(p, QPointF(16, 70), 3.2);
    }
    if (face == Face::Sadness) SweatDrop(p, QPointF(84, 72), 2.6);
    Frame(p, QColor(60, 60, 150));
  }
};

}  // namespace

// Returns nullptr for any id other than the two listed, so callers must check before use.
std::unique_ptr<CharacterArt> MakeCharacterArt(const std::string& id) {
  if (id == "sapolu") return std::make_unique<Sapolu>();
  if (id == "kirande") return std::make_unique<Kirande>();
  return nullptr;
}

Pose PoseOf(const std::string& name) {
  // Built once on first call. Fields not named keep the Pose defaults: walk02 only sets bob -1, so
  // it is the mid-step frame with the feet together and the body raised by 1.
  static const std::map<std::string, Pose> poses = {
      {"wait01", Pose{}},
      {"wait02", Pose{.bob = 1, .eyes = Eyes::Blink}},
      {"walk01", Pose{.legPhase = 1, .stride = 5, .arm = 1}},
      {"walk02", Pose{.bob = -1}},
      {"walk03", Pose{.legPhase = -1, .stride = 5, .arm = -1}},
      {"run01", Pose{.legPhase = 1, .stride = 8, .lean = 12, .arm = 1, .speedLines = true}},
      {"run02", Pose{.bob = -2, .stride = 2, .lean = 12, .speedLines = true}},
      {"run03", Pose{.legPhase = -1, .stride = 8, .lean = 12, .arm = -1, .speedLines = true}},
      {"back01", Pose{.legPhase = 1,
                      .stride = 4,
                      .lean = -7,
                      .eyes = Eyes::Wide,
                      .armsUp = true,
                      .sweat = true}},
      {"back02", Pose{.bob = -1,
                      .legPhase = -1,
                      .stride = 4,
                      .lean = -7,
                      .eyes = Eyes::Wide,
                      .armsUp = true,
                      .sweat = true}},
  };
  // at() throws std::out_of_range for a name not in the table, so an unknown name stops the build.
  return poses.at(name);
}

Face FaceOf(const std::string& name) {
  static const std::map<std::string, Face> faces = {{"gladness", Face::Gladness},
                                                    {"sadness", Face::Sadness},
                                                    {"regrettable", Face::Regrettable},
                                                    {"cry", Face::Cry},
                                                    {"ordinary", Face::Ordinary}};
  // As with poses, an unknown portrait name throws std::out_of_range.
  return faces.at(name);
}

}  // namespace art
