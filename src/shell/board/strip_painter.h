// SPDX-License-Identifier: GPL-3.0-or-later
// The board strip's pixels: eight 80 x 150 tiles side by side with the
// sprites drawn over them, each sprite's background kept so that it can be
// taken off again. The board view shows a 480-pixel window of it.
#pragma once

#include <QImage>
#include <QPainter>
#include <array>
#include <cstdint>

#include "core/race/geometry.h"
#include "core/race/view_window.h"
#include "shell/qt_data/image_list.h"

namespace marupeko {

class StripPainter {
 public:
  StripPainter();
  void DrawTiles(const std::array<std::int32_t, kStripTiles>& images, const ImageList& tiles);
  void SaveBackground(int player, const Rect& at);
  void RestoreBackground(int player, const Rect& at);
  void DrawSprite(const ImageList& sprites, std::int32_t image, Point at);
  // The shown part, moved right by `quarter` quarter squares from tile 1.
  void Paint(QPainter& p, std::int32_t quarter, QSize box) const;
  const QImage& Strip() const { return strip_; }

 private:
  QImage strip_;
  std::array<QImage, 2> backBuffer_;
};

}  // namespace marupeko
