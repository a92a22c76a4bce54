// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dialogs/about.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>

#include "shell/platform/language.h"

namespace marupeko {

namespace {
constexpr Phrase kTextPageText = Words("about",
                                       "このゲームはフリーソフトです。送金はいりません。\n"
                                       "\n"
                                       "【遊び方】\n"
                                       "「ファイル」→「ゲームスタート」でレースが始まります。\n"
                                       "Start ボタンでスロットが回り、もう一度押すと止まります。\n"
                                       "矢印の指す数だけ進みます。先にゴールした方の勝ち！\n"
                                       "体力が 0 になると腹ぺこで、進める数が半分になります。\n"
                                       "「プレイヤー登録」でコンピューター対戦や名前の変更を。\n"
                                       "\n"
                                       "【データファイル】ゲームを起動したフォルダから読みます\n"
                                       "map.ybd すごろく盤　haikei.ymd マスの絵\n"
                                       "sapolu.ycd / kirande.ycd プレイヤー１・２のキャラ\n"
                                       "title.bmp タイトル絵　effect01/02.wav 足音\n"
                                       "marupeko-pack で自分だけのキャラや盤を作れます。\n"
                                       "\n"
                                       "絵・音・盤面・プログラム：まるぺこ制作チーム");
}  // namespace

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Form5");
  setModal(true);
  setFont(GothicFont(12));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(376, 277);
  // Centred on the screen once (not over the game window it belongs to); if
  // the player moves it, it opens there next time.
  CentreOnOuterSize();
}

void TForm5::CentreOnOuterSize() {
  centredFor_ = frameGeometry().size();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    move((s.width() - centredFor_.width()) / 2, (s.height() - centredFor_.height()) / 2);
  }
}

void TForm5::RecentreIfFrameChanged() {
  // The window manager's frame is known only once the window is first up:
  // then its outer size grows, and it is centred on it. A window the player
  // moved keeps its outer size, and opens where it was left.
  if (isVisible() && frameGeometry().size() != centredFor_) CentreOnOuterSize();
}

void TForm5::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  RecentreIfFrameChanged();
}

// The pages are built the first time the window is shown: nothing of them is
// needed before, and their large fonts would only slow the game's start.
void TForm5::Build() {
  if (BitBtn1) return;
  BitBtn1 = Named("BitBtn1", new QPushButton("OK", this));
  BitBtn1->setGeometry(144, 248, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // Built while the window is being shown, after its children were: it must
  // be shown on its own. The pages are shown and hidden by FormShow.
  BitBtn1->show();

  Panel1 = Named("Panel1", new Panel(this, QRect(8, 8, 361, 193)));
  auto label = [this](const char* name, QPoint at, Phrase words, const QFont& font) {
    QLabel* l = Named(name, MakeLabel(Panel1, at, "", font));
    Wording(l, words);
    return l;
  };
  Label1 = label("Label1", {104, 16}, Words("about", "まるぺこ"), GothicFont(32));
  Label2 = Named("Label2", MakeLabel(Panel1, {208, 56}, "Version 1.01", GothicFont(24)));
  Label3 = label("Label3", {88, 88}, Words("about", "すごろく かけっこ レース"), GothicFont(16));
  Label4 = label("Label4", {16, 112}, Words("about", "作　まるぺこ制作チーム"), GothicFont(16));
  Label5 = label("Label5", {16, 136}, Words("about", "絵も音も盤面も、みんな手作りです"),
                 GothicFont(16));
  Label6 = label("Label6", {16, 160}, Words("about", "新しいキャラや盤は marupeko-pack で作れます"),
                 GothicFont(15));
  Panel2 = Named("Panel2", new Panel(Panel1, QRect(8, 24, 68, 68), Panel::Bevel::Lowered,
                                     Panel::Bevel::None, 2));
  Image1 = Named("Image1", new ImageBox(Panel2, QRect(2, 2, 64, 64)));
  Image1->SetPicture(QImage(":/about-face.png"));
  Wording(Image1, Words("about", "まるぺこ"), TextPart::AccessibleName);

  Panel3 = Named("Panel3", new Panel(this, QRect(8, 8, 361, 233)));
  Memo1 = Named("Memo1", new QPlainTextEdit(Panel3));
  Memo1->setGeometry(8, 8, 345, 217);
  Memo1->setReadOnly(true);
  Memo1->setFont(GothicFont(13));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Wrapped at the page's width: a Japanese font wider than the one the text
  // was written for would cut its lines at the right.
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  Wording(Memo1, Words("menu", "送金方法"), TextPart::AccessibleName);
  auto page = [this] { Memo1->setPlainText(Say(kTextPageText)); };
  page();
  OnLanguageChange(Memo1, page);
}

void TForm5::ShowPage(int page) {
  SetPage(page);
  exec();
}

void TForm5::FormShow() {
  Build();
  if (page_ == kVersionPage) {
    Panel1->show();
    Panel3->hide();
  } else if (page_ == kTextPage) {
    Panel1->hide();
    Panel3->show();
  }
}

void TForm5::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
  RecentreIfFrameChanged();
}

}  // namespace marupeko
