// The board strip: tiles and sprites drawn off screen, a window of it shown.
#include "app/main_window.h"

namespace marupeko {

void TForm1::DrawTiles() {
  QPainter p(&boardStrip);
  for (int i = 0; i < kStripTiles; ++i) {
    const std::int32_t index = view.first + i;
    // Boards are refused unless the view stays on them; this guards the read.
    const std::int32_t kind =
        index >= 0 && index < squareCount ? squares[std::size_t(index)].kind : SquareKind::Other;
    ImageList5.Draw(p, kSquarePixels * i, 0, tileRoles[std::size_t(kind)]);
  }
}

bool TForm1::PlaceSprite(PlayerRecord& player) {
  const std::int32_t left = SpriteLeft(player.square, player.quarter, view);
  player.visible = left >= 0;
  if (player.visible) player.x = left;
  return player.visible;
}

void TForm1::SaveBackground(int i) {
  PlayerRecord& p = players[i];
  p.backDst = Rect{p.x, p.y, p.x + 50, p.y + 60};
  backBuffer[i] = boardStrip.copy(p.x, p.y, 50, 60);
}

void TForm1::RestoreBackground(int i) {
  const PlayerRecord& p = players[i];
  QPainter painter(&boardStrip);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(p.backDst.left, p.backDst.top, backBuffer[i]);
}

void TForm1::DrawSprite(int n) {
  if (n != 1 && n != 2) return;
  const PlayerRecord& p = players[n - 1];
  QPainter painter(&boardStrip);
  const std::int32_t frame = p.frame >= 0 && p.frame < 60 ? p.frame : 0;
  (n == 1 ? ImageList1 : ImageList3).Draw(painter, p.x, p.y, roles[n - 1][std::size_t(frame)]);
}

void TForm1::ShiftView(int n) {
  if (marupeko::ShiftView(view, n, squareCount)) DrawTiles();
}

void TForm1::ScrollView(int n) {
  if (marupeko::ScrollView(view, n, squareCount)) DrawTiles();
}

void TForm1::RedrawView() {
  PaintBox5->update();
}

void TForm1::PaintBox5Paint(QPainter& p) {
  p.drawImage(QPoint(0, 0), boardStrip,
              QRect(kSquarePixels + kQuarterPixels * view.quarter, 0, PaintBox5->width(),
                    PaintBox5->height()));
}

void TForm1::CameraTick() {
  const bool arrived = CameraStep(view, viewTarget, squareCount);
  DrawTiles();
  PlaceSprite(players[0]);
  PlaceSprite(players[1]);
  SaveBackground(0);
  SaveBackground(1);
  if (players[0].visible) DrawSprite(1);
  if (players[1].visible) DrawSprite(2);
  if (arrived) {
    Timer2.SetInterval(0);
    PostMessage(UM_TURN, 1, 0);
  }
  RedrawView();
}

}  // namespace marupeko
