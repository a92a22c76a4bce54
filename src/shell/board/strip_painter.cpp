// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/board/strip_painter.h"

#include "core/race/player_record.h"

namespace marupeko {

// Columns 640 to 719 take the right-hand part of a sprite on tile 7.
constexpr int kStripWidth = 720;
constexpr int kStripHeight = 150;

// Both back buffers start as black, sprite-sized images, so RestoreBackground has pixels to put
// back even for a player whose background was never saved.
StripPainter::StripPainter() : strip_(kStripWidth, kStripHeight, QImage::Format_RGB32) {
  strip_.fill(Qt::black);
  for (QImage& b : backBuffer_) {
    b = QImage(kSpriteWidth, kSpriteHeight, QImage::Format_RGB32);
    b.fill(Qt::black);
  }
}

void StripPainter::DrawTiles(const std::array<std::int32_t, kStripTiles>& images,
                             const ImageList& tiles) {
  QPainter p(&strip_);
  // Tile i goes to x = kSquarePixels * i on the top row; tile 2, for example, starts at 2 *
  // kSquarePixels.
  for (int i = 0; i < kStripTiles; ++i) tiles.Draw(p, kSquarePixels * i, 0, images[std::size_t(i)]);
}

void StripPainter::SaveBackground(int player, const Rect& at) {
  // There is one saved copy per player, so `player` must be 0 or 1, and `at` must be the same
  // rectangle RestoreBackground is later given.
  backBuffer_[std::size_t(player)] = strip_.copy(at.left, at.top, at.Width(), at.Height());
}

void StripPainter::RestoreBackground(int player, const Rect& at) {
  QPainter p(&strip_);
  // Source mode makes the saved pixels replace the sprite's pixels outright instead of being
  // blended over them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(at.left, at.top, backBuffer_[std::size_t(player)]);
}

void StripPainter::DrawSprite(const ImageList& sprites, std::int32_t image, Point at) {
  QPainter p(&strip_);
  sprites.Draw(p, at.x, at.y, image);
}

void StripPainter::Paint(QPainter& p, std::int32_t quarter, QSize box) const {
  // With quarter 0 the view starts at tile 1; with quarter 2 it starts 2 * kQuarterPixels further
  // right.
  p.drawImage(QPoint(0, 0), strip_,
              QRect(kSquarePixels + kQuarterPixels * quarter, 0, box.width(), box.height()));
}

}  // namespace marupeko
