// SPDX-License-Identifier: GPL-3.0-or-later
// The two default characters, drawn in code: sprite frames seen from the side
// (facing the way the race runs) and front-view portraits.
#pragma once

#include <QColor>
#include <QPainter>
#include <memory>
#include <string>

namespace art {

enum class Eyes { Open, Blink, Wide };

struct Pose {
  double bob = 0;       // pixels down (negative: up)
  double legPhase = 0;  // -1 .. 1: which leg is forward
  double stride = 0;    // how far the feet spread
  double lean = 0;      // degrees forward
  double arm = 0;       // -1 .. 1 arm swing
  Eyes eyes = Eyes::Open;
  bool armsUp = false;
  bool sweat = false;
  bool speedLines = false;
};

enum class Face { Gladness, Sadness, Regrettable, Cry, Ordinary };

class CharacterArt {
 public:
  virtual ~CharacterArt() = default;
  virtual void Sprite(QPainter& p, const Pose& pose) const = 0;  // 50 x 60
  virtual void Portrait(QPainter& p, Face face) const = 0;       // 100 x 135, opaque
  virtual QColor Body() const = 0;
};

// "sapolu" or "kirande"; nothing for any other name.
std::unique_ptr<CharacterArt> MakeCharacterArt(const std::string& id);

// The pose of each sprite name.
Pose PoseOf(const std::string& spriteName);
Face FaceOf(const std::string& portraitName);

}  // namespace art
