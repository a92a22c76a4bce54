// The board view, the status panels and the log, drawn as the core asks.
#include <QPainter>

#include "app/main_window.h"

namespace marupeko {

// Every tile is drawn from ImageList5.
void TForm1::DrawTiles(const std::array<std::int32_t, kStripTiles>& images) {
  strip_.DrawTiles(images, ImageList5);
}

void TForm1::RestoreBackground(int player, const Rect& at) {
  strip_.RestoreBackground(player, at);
}

void TForm1::SaveBackground(int player, const Rect& at) {
  strip_.SaveBackground(player, at);
}

void TForm1::DrawSprite(int player, std::int32_t image, Point at) {
  // The sprite images come from that player's own entry in players_.
  strip_.DrawSprite(players_[std::size_t(player)].sprites, image, at);
}

// Only records the quarter and requests a repaint; PaintBox5Paint later draws the strip with
// shownQuarter_.
void TForm1::RedrawView(std::int32_t quarter) {
  shownQuarter_ = quarter;
  PaintBox5->update();
}

void TForm1::PaintBox5Paint(QPainter& p) {
  strip_.Paint(p, shownQuarter_, PaintBox5->size());
}

// Label 1 shows the name, 3 the stamina, 6 the speed, 8 the arrow and 10 the distance. The stamina
// background is yellow, red or the panel's own window colour.
void TForm1::ShowLabels(int player, const PlayerLabels& shown) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  w.Label(1)->setText(FromUtf8(shown.name));
  // Resized so that a longer name is not clipped.
  w.Label(1)->adjustSize();
  QLabel* stamina = w.Label(3);
  stamina->setText(FromUtf8(shown.stamina));
  QPalette palette = stamina->palette();
  switch (shown.staminaColour) {
    case LabelColour::ButtonFace:
      palette.setColor(QPalette::Window, w.panel->palette().color(QPalette::Window));
      break;
    case LabelColour::Yellow:
      palette.setColor(QPalette::Window, QColor(255, 255, 0));
      break;
    case LabelColour::Red:
      palette.setColor(QPalette::Window, QColor(255, 0, 0));
      break;
  }
  stamina->setPalette(palette);
  w.Label(6)->setText(FromUtf8(shown.speed));
  w.Label(8)->setText(FromUtf8(shown.arrow));
  w.Label(10)->setText(FromUtf8(shown.distance));
}

void TForm1::ShowLog(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text.append(FromUtf8(line));
  // The whole text is replaced, one line per string and in the given order.
  Memo1->setPlainText(text.join('\n'));
}

void TForm1::ShowPortrait(int player, std::int32_t image) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  {
    QPainter painter(&w.portrait->Canvas());
    w.portraits.Draw(painter, 0, 0, image);
  }
  w.portrait->update();
}

}  // namespace marupeko
