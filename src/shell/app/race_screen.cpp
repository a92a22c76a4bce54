// SPDX-License-Identifier: GPL-3.0-or-later
// The board view, the status panels and the log, drawn as the core asks.
#include <QPainter>

#include "shell/app/main_window.h"

namespace marupeko {
namespace {

// Text of 35 points on a 96-dot-per-inch screen.
inline constexpr int kResultMarkPixels = 47;

}  // namespace

// The tile images are drawn by strip_ with ImageList5 as their source. Drawing happens now, and
// the strip's own state decides what PaintBox5Paint shows later.
void TForm1::DrawTiles(const std::array<std::int32_t, kStripTiles>& images) {
  strip_.DrawTiles(images, ImageList5);
}

void TForm1::RestoreBackground(int player, const Rect& at) {
  strip_.RestoreBackground(player, at);
}

void TForm1::SaveBackground(int player, const Rect& at) {
  strip_.SaveBackground(player, at);
}

// player must be a valid index into players_. Each player's sprite is drawn from that player's own
// picture set.
void TForm1::DrawSprite(int player, std::int32_t image, Point at) {
  strip_.DrawSprite(players_[std::size_t(player)].sprites, image, at);
}

// Only the quarter is stored and a repaint queued. Calls made before the next paint coalesce, so
// only the last quarter passed is painted.
void TForm1::RedrawView(std::int32_t quarter) {
  shownQuarter_ = quarter;
  PaintBox5->update();
}

void TForm1::PaintBox5Paint(QPainter& p) {
  strip_.Paint(p, shownQuarter_, PaintBox5->size());
  // With no result held, the paint is the strip alone.
  if (!result_) return;
  // The marks are 47 pixels high whatever the screen's resolution, with no
  // box behind them; each character's top-left is at its point.
  p.setFont(GothicFont(kResultMarkPixels));
  // Red marks are pure red and all others black. Each is drawn top-left in a square twice the mark
  // height, 94 by 94 pixels.
  auto marks = [&p](const std::array<ResultMark, 2>& side) {
    for (const ResultMark& m : side) {
      p.setPen(m.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
      p.drawText(QRect(m.at.x, m.at.y, kResultMarkPixels * 2, kResultMarkPixels * 2),
                 Qt::AlignLeft | Qt::AlignTop, FromUtf8(m.text));
    }
  };
  // Order matters where things overlap: left marks, then the left portrait, then the right marks
  // and portrait, each drawn over what came before.
  marks(result_->left);
  players_[0].portraits.Draw(p, result_->portraitAt[0].x, result_->portraitAt[0].y,
                             result_->portrait[0]);
  marks(result_->right);
  players_[1].portraits.Draw(p, result_->portraitAt[1].x, result_->portraitAt[1].y,
                             result_->portrait[1]);
}

// The view is held in result_ until ClearResult. Every paint until then draws the marks and
// portraits over the strip.
void TForm1::ShowResult(const RaceResultView& result) {
  result_ = result;
  PaintBox5->update();
}

void TForm1::ClearResult() {
  result_.reset();
  PaintBox5->update();
}

// Labels 1, 3, 6, 8 and 10 of the player's panel hold the name, stamina, speed, arrow and
// distance. Only the name label is resized to its new text.
void TForm1::ShowLabels(int player, const PlayerLabels& shown) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  w.Label(1)->setText(FromUtf8(shown.name));
  w.Label(1)->adjustSize();
  QLabel* stamina = w.Label(3);
  stamina->setText(FromUtf8(shown.stamina));
  QPalette palette = stamina->palette();
  switch (shown.staminaColour) {
    // ButtonFace takes the panel's own window colour, so the stamina label blends into the panel.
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
  Memo1->setPlainText(text.join('\n'));
}

// The inner scope ends the QPainter before repaint, so drawing on the canvas is finished when the
// widget shows it.
void TForm1::ShowPortrait(int player, std::int32_t image) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  {
    QPainter painter(&w.portrait->Canvas());
    w.portraits.Draw(painter, 0, 0, image);
  }
  w.portrait->repaint();  // at once, as the landing shows it
}

}  // namespace marupeko
