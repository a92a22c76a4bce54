// The slot reel's pictures and its start state.
#include "app/main_window.h"

namespace marupeko {
namespace {

// The arrow: an orange triangle on white pointing right, 16 x 28.
QImage ArrowImage() {
  QImage img(16, 28, QImage::Format_RGB32);
  img.fill(Qt::white);
  const QRgb orange = qRgb(255, 102, 0);
  auto widthOf = [](int row) {
    const int r = row < 14 ? row : 27 - row;
    if (r <= 11) return r + 1;
    return r == 12 ? 14 : 16;
  };
  for (int row = 0; row < 28; ++row)
    for (int x = 0; x < widthOf(row); ++x) img.setPixel(x, row, orange);
  return img;
}

}  // namespace

void TForm1::InitReel() {
  if (ImageList6.Count() == 0)
    for (int k = 0; k < 6; ++k)  // black digits anti-aliased on white, stored with the window
      ImageList6.Add(
          QImage(QString(":/digit%1.png").arg(k + 1)).convertToFormat(QImage::Format_RGB32));
  Image1->SetPicture(ArrowImage());
  GameRandom& random = *services_.random;
  reelNext = random.Below(6);
  for (int& cell : reel) cell = random.Below(6);
  QPainter p(&reelBitmap);
  ImageList6.Draw(p, 0, 0, reelNext);
  for (int c = 0; c < 3; ++c) ImageList6.Draw(p, 0, 30 * (c + 1), reel[c]);
  reelOffset = 30;
  reelDst = Rect{0, 0, 30, 90};
  reelSrc = Rect{0, 30, 30, 120};
  PaintBox6->update();
}

void TForm1::PaintBox6Paint(QPainter& p) {
  // Both rectangles are 30 wide; the two columns past the 28-wide bitmap fall outside the box.
  const QRect source(reelSrc.left, reelSrc.top, std::min(reelSrc.right, 28) - reelSrc.left,
                     reelSrc.bottom - reelSrc.top);
  p.drawImage(QPoint(reelDst.left, reelDst.top), reelBitmap, source);
}

}  // namespace marupeko
