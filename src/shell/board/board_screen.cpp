// SPDX-License-Identifier: GPL-3.0-or-later
// The board view, the status panels and the log, drawn as the core asks.
#include "shell/board/board_screen.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <QTextCursor>
#include <algorithm>

#include "shell/board/slot_panel.h"
#include "shell/platform/language.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {
namespace {

// Text of 35 points on a 96-dot-per-inch screen.
inline constexpr int kResultMarkPixels = 47;

}  // namespace

QFont ResultMarkFont(const QString& mark, int room) {
  QFont font = GothicFont(kResultMarkPixels);
  // One Japanese character always fits; an English word may not, and is
  // drawn smaller rather than over the portrait or past the view's edge.
  const int wide = QFontMetrics(font).horizontalAdvance(mark);
  if (wide > room && room > 0) font.setPixelSize(std::max(8, kResultMarkPixels * room / wide));
  return font;
}

BoardScreen::BoardScreen(QWidget* client, const CoreServices& services)
    : QWidget(client), sound_(services.sound) {
  setObjectName("BoardScreen");
  setGeometry(0, 0, kClientWidth, kClientHeight);
  BuildStatusPanel(0);
  BuildStatusPanel(1);
  // The board's frame: raised outside, lowered inside, as the slot's frame.
  Panel3 = Named("Panel3", new Panel(this, QRect(3, 155, 484, 154), Panel::Bevel::Raised,
                                     Panel::Bevel::Lowered));
  PaintBox5 = Named("PaintBox5", new PaintBox(Panel3, QRect(2, 2, 480, 150)));
  PaintBox5->setFont(GothicFont(12));
  PaintBox5->onPaint = [this](QPainter& p) { PaintBox5Paint(p); };
  PaintBox5->onClick = [this] {
    if (onBoardClick) onBoardClick();
  };
  fastMark_ = Named("FastMark", MakeLabel(Panel3, {0, 0}, "×4", GothicFont(12, true)));
  fastMark_->setAlignment(Qt::AlignCenter);
  fastMark_->setAutoFillBackground(true);
  QPalette palette = fastMark_->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, QColor(255, 230, 0));
  fastMark_->setPalette(palette);
  fastMark_->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click reaches the board
  // At the view's bottom right: below every signboard (their text is at the
  // tiles' top) and below both walkers, over the plates' low edge.
  fastMark_->setGeometry(2 + 480 - 28 - 4, 2 + 150 - 16 - 4, 28, 16);
  fastMark_->hide();
  Memo1 = Named("Memo1", new QPlainTextEdit(this));
  Memo1->setGeometry(0, 310, 489, 73);
  Memo1->setReadOnly(true);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setFont(GothicFont(15));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Three lines a landing, newest on top: the log never needs scrolling.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Wording(Memo1, Words("access", "ログ"), TextPart::AccessibleName);
  Wording(PaintBox5, Words("access", "盤"), TextPart::AccessibleName);
  Wording(fastMark_, Words("keys", "早送り（×4）入"), TextPart::AccessibleName);
  Panel7 = new SlotPanel(this);

  // The core: the race state with its defaults, the opening script, the
  // camera and the reel, filled and shown.
  game_ = std::make_unique<Game>(CoreServices{services.scheduler, services.random, sound_}, *this,
                                 *Panel7);
  // The status panels' first captions, until a race fills them; player 2's
  // arrow as its panel was laid out.
  for (int i = 0; i < kPlayers; ++i) {
    PlayerLabels first;
    if (i == 1) first.arrow = "  1";
    ShowLabels(i, first);
  }
  ShowPanels(false);
  Panel7->onOpened = [this] { DescribeBoard(); };
  OnLanguageChange(this, [this] {
    for (int i = 0; i < kPlayers; ++i) NameStatusValues(i);
    DescribeBoard();
  });
}

void BoardScreen::BuildStatusPanel(int i) {
  PlayerWidgets& w = players_[std::size_t(i)];
  auto name = [i](const char* prefix, int n) {
    return QString("%1%2").arg(prefix).arg(n).toLatin1();
  };
  w.panel = new Panel(this, QRect(i == 0 ? 0 : 248, 0, 241, 153), Panel::Bevel::Lowered,
                      Panel::Bevel::None, 2);
  w.panel->setObjectName(name("Panel", i + 1));
  const QFont f = GothicFont(15);
  const int valueX = i == 0 ? 86 : 88;
  auto& l = w.labels;
  l[0] = MakeLabel(w.panel, {8, 8}, "", f);
  l[1] = MakeLabel(w.panel, {8, 28}, "", f);
  Wording(l[1], Words("race", "体力"));
  l[2] = MakeValueLabel(w.panel, QRect(40, 28, 38, 15), "", GothicFont(15, true));
  l[2]->setAutoFillBackground(true);
  l[3] = MakeLabel(w.panel, {8, 48}, "", f);
  Wording(l[3], Words("race", "スロット"));
  l[4] = MakeLabel(w.panel, {24, 68}, "", f);
  Wording(l[4], Words("race", "回転速度"));
  l[5] = MakeValueLabel(w.panel, QRect(valueX, 68, 35, 15), "", f);
  l[6] = MakeLabel(w.panel, {24, 88}, "", f);
  Wording(l[6], Words("race", "矢印位置"));
  l[7] = MakeValueLabel(w.panel, QRect(valueX, 88, 35, 15), "", f);
  l[8] = MakeLabel(w.panel, {8, 108}, "", f);
  Wording(l[8], Words("race", "残りの距離"));
  l[9] = MakeValueLabel(w.panel, QRect(valueX, 108, 35, 15), "", f);
  for (int n = 0; n < 10; ++n) l[std::size_t(n)]->setObjectName(name("Label", 10 * i + n + 1));
  w.portraitFrame = new Panel(w.panel, QRect(128, 8, 102, 137), Panel::Bevel::Raised);
  w.portraitFrame->setObjectName(name("Panel", 4 + i));
  w.portrait = new ImageBox(w.portraitFrame, QRect(1, 1, 100, 135));
  w.portrait->setObjectName(name("Image", 2 + i));
  const bool one = i == 0;
  Wording(w.panel,
          one ? Words("access", "プレイヤー１の状態") : Words("access", "プレイヤー２の状態"),
          TextPart::AccessibleName);
  Wording(l[0], one ? Words("access", "プレイヤー１の名前") : Words("access", "プレイヤー２の名前"),
          TextPart::AccessibleDescription);
  Wording(w.portrait,
          one ? Words("access", "プレイヤー１の顔") : Words("access", "プレイヤー２の顔"),
          TextPart::AccessibleName);
}

void BoardScreen::NameStatusValues(int player) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  const PlayerLabels& shown = shownLabels_[std::size_t(player)];
  const auto name = [](QLabel* value, const QString& caption, const std::string& text) {
    const QString named = caption + " " + FromUtf8(text).trimmed();
    if (value->accessibleName() != named) value->setAccessibleName(named);
  };
  name(w.Label(3), Say("race", "体力"), shown.stamina);
  name(w.Label(6), Say("race", "回転速度"), shown.speed);
  name(w.Label(8), Say("race", "矢印位置"), shown.arrow);
  name(w.Label(10), Say("race", "残りの距離"), shown.distance);
}

void BoardScreen::DescribeBoard() {
  const RaceState& s = game_->State();
  const auto nameOf = [&s](std::size_t i) { return FromUtf8(s.players[i].name); };
  QString name = Say("access", "盤");
  if (result_ && IsPlayer(result_->winner))
    name = Say("access", "盤：%1の勝ち").arg(nameOf(std::size_t(result_->winner)));
  else if (IsPlayer(s.current) && game_->RaceRunning())
    name = Say("access", "盤：%1の番").arg(nameOf(std::size_t(s.current)));
  // Who is where, while there is a race to tell of.
  const QString where = !game_->RaceRunning() && !result_
                            ? QString()
                            : Say("access", "%1は%2マス目、%3は%4マス目")
                                  .arg(nameOf(0))
                                  .arg(s.players[0].square)
                                  .arg(nameOf(1))
                                  .arg(s.players[1].square);
  if (PaintBox5->accessibleName() != name) PaintBox5->setAccessibleName(name);
  if (PaintBox5->accessibleDescription() != where) PaintBox5->setAccessibleDescription(where);
}

void BoardScreen::TakeCharacterPictures(int index, ArchiveReadResult& archive) {
  PlayerWidgets& w = players_[std::size_t(index)];
  w.sprites.Clear();
  w.portraits.Clear();
  FillImageLists(archive, w.sprites, &w.portraits);
}

void BoardScreen::TakeTilePictures(ArchiveReadResult& archive) {
  ImageList5.Clear();
  FillImageLists(archive, ImageList5, nullptr);
}

void BoardScreen::ShowPanels(bool show) {
  for (QWidget* w :
       {static_cast<QWidget*>(players_[0].panel), static_cast<QWidget*>(players_[1].panel),
        static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Memo1)})
    w->setVisible(show);
}

void BoardScreen::ShowFastMark(bool show) {
  fastMark_->setVisible(show);
  if (show) fastMark_->raise();
}

void BoardScreen::DrawTiles(const std::array<std::int32_t, kStripTiles>& images) {
  strip_.DrawTiles(images, ImageList5);
}

void BoardScreen::RestoreBackground(int player, const Rect& at) {
  strip_.RestoreBackground(player, at);
}

void BoardScreen::SaveBackground(int player, const Rect& at) {
  strip_.SaveBackground(player, at);
}

void BoardScreen::DrawSprite(int player, std::int32_t image, Point at) {
  strip_.DrawSprite(players_[std::size_t(player)].sprites, image, at);
}

void BoardScreen::RedrawView(std::int32_t quarter) {
  shownQuarter_ = quarter;
  PaintBox5->update();
}

void BoardScreen::PaintBox5Paint(QPainter& p) {
  strip_.Paint(p, shownQuarter_, PaintBox5->size());
  if (!result_) return;
  // The marks are 47 pixels high whatever the screen's resolution, with no
  // box behind them; each character's top-left is at its point.
  auto marks = [&p](const std::array<ResultMark, 2>& side, int rightEdge) {
    for (const ResultMark& m : side) {
      const QString text = FromUtf8(m.text);
      p.setFont(ResultMarkFont(text, rightEdge - m.at.x));
      p.setPen(m.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
      p.drawText(QRect(m.at.x, m.at.y, kResultMarkPixels * 2, kResultMarkPixels * 2),
                 Qt::AlignLeft | Qt::AlignTop, text);
    }
  };
  marks(result_->left, result_->portraitAt[0].x);
  players_[0].portraits.Draw(p, result_->portraitAt[0].x, result_->portraitAt[0].y,
                             result_->portrait[0]);
  marks(result_->right, PaintBox5->width());
  players_[1].portraits.Draw(p, result_->portraitAt[1].x, result_->portraitAt[1].y,
                             result_->portrait[1]);
}

void BoardScreen::ShowResult(const RaceResultView& result) {
  result_ = result;
  PaintBox5->update();
  DescribeBoard();
}

void BoardScreen::ClearResult() {
  result_.reset();
  PaintBox5->update();
  DescribeBoard();
}

void BoardScreen::ShowLabels(int player, const PlayerLabels& shown) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  w.Label(1)->setText(FromUtf8(shown.name));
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
  shownLabels_[std::size_t(player)] = shown;
  NameStatusValues(player);
  DescribeBoard();
}

void BoardScreen::ShowLog(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text.append(FromUtf8(line));
  const QString now = text.join('\n'), before = Memo1->toPlainText();
  // New lines come on top and push the older down. For a screen reader only
  // they are inserted, so that it speaks them and not the whole log again;
  // the lines pushed out at the bottom go. Without one the log is simply
  // written again.
  qsizetype kept = 0;  // of the log's text as it was, from its start
  for (qsizetype newLines = 1;
       QAccessible::isActive() && newLines <= text.size() && !before.isEmpty(); ++newLines) {
    const QString rest = QStringList(text.mid(newLines)).join('\n');
    if (!rest.isEmpty() && before.startsWith(rest) &&
        (before.size() == rest.size() || before[rest.size()] == '\n')) {
      kept = rest.size();
      break;
    }
  }
  if (kept == 0) {
    Memo1->setPlainText(now);
  } else {
    QTextCursor cursor(Memo1->document());
    cursor.beginEditBlock();
    cursor.setPosition(int(kept));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(0);
    cursor.insertText(now.left(now.size() - kept));
    cursor.endEditBlock();
  }
  DescribeBoard();
}

void BoardScreen::ShowPortrait(int player, std::int32_t image) {
  const PlayerWidgets& w = players_[std::size_t(player)];
  {
    QPainter painter(&w.portrait->Canvas());
    w.portraits.Draw(painter, 0, 0, image);
  }
  w.portrait->repaint();  // at once, as the landing shows it
}

}  // namespace marupeko
