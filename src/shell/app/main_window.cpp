// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/main_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include "shell/app/replay_keeper.h"
#include "shell/app/slot_panel.h"
#include "shell/dialogs/player_setup.h"
#include "shell/dialogs/registration.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {

TForm1::TForm1(const Services& services) : services_(services) {
  setWindowTitle("Form1");
  setFont(GothicFont(12));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  client = new QWidget(this);
  // A plain child widget, drawn into the window's own surface: a native
  // child window of its own is drawn apart from the window on Wayland and at
  // fractional scales, leaving stale and missing parts.
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  BuildMenu();
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Designer components, bottom to top.
  Image4 = Named("Image4", new ImageBox(client, QRect(200, 56, 105, 105)));
  Image4->Canvas() = QImage();  // no picture until the title is loaded
  Image4->hide();
  BuildStatusPanel(0);
  BuildStatusPanel(1);
  // The board's frame: raised outside, lowered inside, as the slot's frame.
  Panel3 = Named("Panel3", new Panel(client, QRect(3, 155, 484, 154), Panel::Bevel::Raised,
                                     Panel::Bevel::Lowered));
  PaintBox5 = Named("PaintBox5", new PaintBox(Panel3, QRect(2, 2, 480, 150)));
  PaintBox5->setFont(GothicFont(12));
  PaintBox5->onPaint = [this](QPainter& p) { PaintBox5Paint(p); };
  Memo1 = Named("Memo1", new QPlainTextEdit(client));
  Memo1->setGeometry(0, 310, 489, 73);
  Memo1->setReadOnly(true);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setFont(GothicFont(15));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Three lines a landing, newest on top: the log never needs scrolling.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Panel6 = Named("Panel6", new Panel(client, QRect(0, 0, 273, 129)));
  Panel6->setAttribute(Qt::WA_TransparentForMouseEvents);  // shows progress, takes no input
  Label21 = Named("Label21", MakeLabel(Panel6, {71, 24}, "データ読み込み中", GothicFont(16, true)));
  Label22 = Named("Label22", MakeLabel(Panel6, {89, 56}, "少し待ってね", GothicFont(16, true)));
  ProgressBar1 = Named("ProgressBar1", new ProgressBar(Panel6, QRect(16, 96, 249, 17)));
  Panel7 = new SlotPanel(client);

  // The core: the race state with its defaults, the opening script, the
  // camera and the reel, filled and shown.
  game_ = std::make_unique<Game>(CoreServices{services.scheduler, services.random, sound_}, *this,
                                 *Panel7);
  // While a replay plays, its own presses are the only ones.
  PaintBox5->onClick = [this] {
    if (!watched_) game_->ClickBoard();
  };
  Panel7->onButtonClick = [this] {
    if (!watched_) game_->ClickSlotButton();
  };
  RecordRaces();
  game_->session.depth.OnReentry([] {
    qWarning("marupeko: a timer or message came in while a game handler was still running");
  });
  // The setup panels work on the core's roster: they come after it, on top.
  Panel11 = new RegistrationPanel(client, *game_, *this, services.files, services.messages);
  Panel12 = new PlayerSetupPanel(client, *game_, *this);
  WatchKeys();
  // Fast play and mute as the player left them; the rest once the data are loaded.
  kept_ = stored_ = services_.settings.Read();
  SetFastPlay(kept_.fastPlay);
  SetMuted(kept_.muted);
  startDir_ = LocalPath(QDir::currentPath());
  // The status panels' first captions, until a race fills them; player 2's
  // arrow as its panel was laid out.
  for (int i = 0; i < kPlayers; ++i) {
    PlayerLabels first;
    if (i == 1) first.arrow = "  1";
    ShowLabels(i, first);
  }
  ShowPanels(false);
  adjustSize();
  CentreOnOuterSize();
  FormCreate();
}

TForm1::~TForm1() {
  if (idleCall_) services_.scheduler.Cancel(idleCall_);
  if (stallCall_) services_.scheduler.Cancel(stallCall_);
  watched_.reset();
  game_->session.observer = nullptr;
}

QSize TForm1::OuterSize() const {
  return frameGeometry().size();
}

void TForm1::CentreOnOuterSize() {
  const QSize outer = OuterSize();
  centredFor_ = outer;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    move((s.width() - outer.width()) / 2, (s.height() - outer.height()) / 2);
  }
  // The loading panel and the title picture depend only on the window's outer size.
  Panel6->move((outer.width() - 273) / 2, (outer.height() - 129) / 3);
  PlaceTitle();
}

void TForm1::PlaceTitle() {
  if (Image4->Canvas().isNull()) return;
  const QSize outer = OuterSize(), picture = Image4->Canvas().size();
  Image4->move((outer.width() - picture.width()) / 2, (outer.height() - picture.height()) / 3);
}

void TForm1::RecentreIfFrameChanged() {
  // The window manager's frame is known only some time after the window is
  // shown: once it is, the outer size grows, and the window, the loading
  // panel and the title are placed on it again. A window the player moved
  // keeps its outer size, and stays where it was put.
  if (isVisible() && OuterSize() != centredFor_) CentreOnOuterSize();
}

void TForm1::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  RecentreIfFrameChanged();
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  RecentreIfFrameChanged();
}

void TForm1::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setNativeMenuBar(false);
  QMenu* fileMenu = bar->addMenu("ファイル");
  K1 = Named("K1", fileMenu->menuAction());
  QMenu* characterMenu = fileMenu->addMenu("キャラ登録");
  K4 = Named("K4", characterMenu->menuAction());
  K6 = Named("K6", characterMenu->addAction("プレイヤー１"));
  K7 = Named("K7", characterMenu->addAction("プレイヤー２"));
  K8 = Named("K8", fileMenu->addAction("プレイヤー登録"));
  K2 = Named("K2", fileMenu->addAction("ゲームスタート"));
  fileMenu->addSeparator();
  K5 = Named("K5", fileMenu->addAction("やり直す"));
  K3 = Named("K3", fileMenu->addAction("タイトルへ戻る"));
  fileMenu->addSeparator();
  Close1 = Named("Close1", fileMenu->addAction("閉じる"));
  QMenu* versionMenu = bar->addMenu("バージョン情報");
  K9 = Named("K9", versionMenu->menuAction());
  K11 = Named("K11", versionMenu->addAction("送金方法"));
  K10 = Named("K10", versionMenu->addAction("バージョン情報"));
  K5->setEnabled(false);
  K3->setEnabled(false);
  // Menu commands run once the menu has closed, so that a command that opens
  // a box or a window never runs while the menu is still up.
  auto later = [this](QAction* action, void (TForm1::*handler)()) {
    connect(
        action, &QAction::triggered, this, [this, handler] { (this->*handler)(); },
        Qt::QueuedConnection);
  };
  later(K6, &TForm1::K6Click);
  later(K7, &TForm1::K7Click);
  later(K8, &TForm1::K8Click);
  later(K2, &TForm1::K2Click);
  later(K5, &TForm1::K2Click);
  later(K3, &TForm1::K3Click);
  later(Close1, &TForm1::Close1Click);
  later(K10, &TForm1::K10Click);
  later(K11, &TForm1::K11Click);
}

void TForm1::BuildStatusPanel(int i) {
  PlayerWidgets& w = players_[std::size_t(i)];
  auto name = [i](const char* prefix, int n) {
    return QString("%1%2").arg(prefix).arg(n).toLatin1();
  };
  w.panel = new Panel(client, QRect(i == 0 ? 0 : 248, 0, 241, 153), Panel::Bevel::Lowered,
                      Panel::Bevel::None, 2);
  w.panel->setObjectName(name("Panel", i + 1));
  const QFont f = GothicFont(15);
  const int valueX = i == 0 ? 86 : 88;
  auto& l = w.labels;
  l[0] = MakeLabel(w.panel, {8, 8}, "", f);
  l[1] = MakeLabel(w.panel, {8, 28}, "体力", f);
  l[2] = MakeValueLabel(w.panel, QRect(40, 28, 38, 15), "", GothicFont(15, true));
  l[2]->setAutoFillBackground(true);
  l[3] = MakeLabel(w.panel, {8, 48}, "スロット", f);
  l[4] = MakeLabel(w.panel, {24, 68}, "回転速度", f);
  l[5] = MakeValueLabel(w.panel, QRect(valueX, 68, 35, 15), "", f);
  l[6] = MakeLabel(w.panel, {24, 88}, "矢印位置", f);
  l[7] = MakeValueLabel(w.panel, QRect(valueX, 88, 35, 15), "", f);
  l[8] = MakeLabel(w.panel, {8, 108}, "残りの距離", f);
  l[9] = MakeValueLabel(w.panel, QRect(valueX, 108, 35, 15), "", f);
  for (int n = 0; n < 10; ++n) l[std::size_t(n)]->setObjectName(name("Label", 10 * i + n + 1));
  w.portraitFrame = new Panel(w.panel, QRect(128, 8, 102, 137), Panel::Bevel::Raised);
  w.portraitFrame->setObjectName(name("Panel", 4 + i));
  w.portrait = new ImageBox(w.portraitFrame, QRect(1, 1, 100, 135));
  w.portrait->setObjectName(name("Image", 2 + i));
}

void TForm1::FormCreate() {
  // The data are loaded on the first idle moment, once the window is up.
  idleInstalled_ = true;
  Panel6->installEventFilter(this);
}

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  RecentreIfFrameChanged();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    // Every window's keys pass here once, before any widget has them.
    if (!watched->isWindowType()) return false;
    // Ours when it came to the window or to a native window inside it.
    const QWindow* to = static_cast<QWindow*>(watched);
    while (to && to != windowHandle()) to = to->parent();
    return GameKey(*static_cast<QKeyEvent*>(event), to != nullptr);
  }
  if (watched == this && event->type() == QEvent::WindowDeactivate) heldKeys_.clear();
  // The first idle moment comes once the loading panel has been drawn.
  if (watched == Panel6 && event->type() == QEvent::Paint && idleInstalled_) {
    idleInstalled_ = false;
    idleCall_ = services_.scheduler.Post([this] { FirstIdle(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace marupeko
