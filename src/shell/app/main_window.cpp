// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>

#include "shell/app/game_keys.h"
#include "shell/app/replay_desk.h"
#include "shell/board/board_screen.h"
#include "shell/board/slot_panel.h"
#include "shell/dialogs/player_setup.h"
#include "shell/dialogs/registration.h"
#include "shell/net/net_play.h"
#include "shell/platform/language.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko {
namespace {

constexpr int kWatchOnlyOffset = 40;
constexpr Phrase kTitleHint = Words("menu", "Return か Space でゲームスタート　F1 でキーの一覧");

}  // namespace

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
  Wording(Image4, Words("access", "タイトル"), TextPart::AccessibleName);
  Wording(Image4, kTitleHint, TextPart::AccessibleDescription);
  // The race screen, the core with it: the status panels, the board, the
  // log and the slot, hidden until a race starts.
  board_ =
      new BoardScreen(client, CoreServices{services.scheduler, services.random, services.sound});
  Game& game = board_->Race();
  Panel6 = Named("Panel6", new Panel(client, QRect(0, 0, 273, 129)));
  Panel6->setAttribute(Qt::WA_TransparentForMouseEvents);  // shows progress, takes no input
  Label21 = Named("Label21", MakeLabel(Panel6, {71, 24}, "", GothicFont(16, true)));
  Wording(Label21, Words("menu", "データ読み込み中"));
  Label22 = Named("Label22", MakeLabel(Panel6, {89, 56}, "", GothicFont(16, true)));
  Wording(Label22, Words("menu", "少し待ってね"));
  ProgressBar1 = Named("ProgressBar1", new ProgressBar(Panel6, QRect(16, 96, 249, 17)));
  Wording(ProgressBar1, Words("menu", "データ読み込み中"), TextPart::AccessibleName);

  desk_ = std::make_unique<ReplayDesk>(this, *board_, services.scheduler, services.messages,
                                       services.replays);
  setAcceptDrops(true);
  // While a replay plays, its own presses are the only ones.
  // Over a network this machine's person presses through the lockstep.
  board_->onBoardClick = [this, &game] {
    if (desk_->Watching() || paused_) return;
    if (NetRace* net = NetRacing())
      net->LocalInput(RaceInput::Board);
    else
      game.ClickBoard();
  };
  board_->Slot().onButtonClick = [this, &game] {
    if (desk_->Watching() || paused_) return;
    if (NetRace* net = NetRacing())
      net->LocalInput(RaceInput::SlotButton);
    else
      game.ClickSlotButton();
  };
  board_->Slot().heldElsewhere = [this, &game] {
    const NetRace* net = NetRacing();
    return net && game.State().slotPlayer != net->LocalSide();
  };
  game.session.depth.OnReentry([] {
    qWarning("marupeko: a timer or message came in while a game handler was still running");
  });
  // The setup panels work on the core's roster: they come after it, on top.
  Panel11 = new RegistrationPanel(client, game, *this, services.files, services.messages);
  Panel12 = new PlayerSetupPanel(client, game, *this);
  keys_ = std::make_unique<GameKeys>(*this, *K1, *board_, services.pace);
  keys_->onPauseKey = [this, &game] {
    // On the title they start a race with the set-up as it is, as
    // "ゲームスタート" does.
    if (AtTitle()) {
      K2Click();
      return true;
    }
    if (paused_) return true;
    if (desk_->Watching() || game.session.CurrentPhase() != Phase::LandingPause) return false;
    if (NetRace* net = NetRacing())
      net->LocalInput(RaceInput::Board);
    else
      game.ClickBoard();
    return true;
  };
  // Watching a replay changes nothing the player keeps.
  keys_->fastPlaySwitched = [this](bool on) {
    // Over a network the host's choice is both machines' pace; on the
    // guest it is the host's, not one to keep.
    if (net_ && net_->Race() && desk_->Networked()) {
      if (net_->GetRole() != Role::Host) return;
      net_->Race()->LocalPace(on ? GameKeys::kFastRate : 1);
    }
    if (desk_->Watching()) return;
    kept_.fastPlay = on;
    Keep();
  };
  keys_->footstepsSwitched = [this](bool muted) {
    if (desk_->Watching()) return;
    kept_.muted = muted;
    Keep();
  };
  note_ = Named("TitleHint", MakeLabel(client, {0, 0}, "", GothicFont(12)));
  note_->setAlignment(Qt::AlignCenter);
  note_->setAutoFillBackground(true);
  QPalette notePalette = note_->palette();
  notePalette.setColor(QPalette::Window, Qt::black);
  notePalette.setColor(QPalette::WindowText, Qt::white);
  note_->setPalette(notePalette);
  note_->setAttribute(Qt::WA_TransparentForMouseEvents);
  note_->hide();
  noteTimer_ = new QTimer(this);
  noteTimer_->setSingleShot(true);
  connect(noteTimer_, &QTimer::timeout, note_, &QWidget::hide);
  keys_->noted = [this](const QString& text) { ShowNote(text, 1500); };
  // A replay says it is one where nothing of the race is drawn: the log's
  // bottom right corner. The caption is the design's, in the chosen language.
  replayMark_ = Named("ReplayMark", MakeLabel(client, {0, 0}, "", GothicFont(12, true)));
  replayMark_->setAutoFillBackground(true);
  QPalette markPalette = replayMark_->palette();
  markPalette.setColor(QPalette::Window, QColor(170, 20, 20));
  markPalette.setColor(QPalette::WindowText, Qt::white);
  replayMark_->setPalette(markPalette);
  replayMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
  Wording(replayMark_, Words("menu", " リプレイ "));
  // In the corner whatever its words' width.
  auto placeMark = [this] {
    replayMark_->adjustSize();
    replayMark_->move(kClientWidth - replayMark_->width() - 6,
                      kClientHeight - replayMark_->height() - 6);
  };
  placeMark();
  OnLanguageChange(replayMark_, placeMark);
  replayMark_->hide();
  pauseMark_ = Named("PauseMark", MakeLabel(client, {0, 0}, "", GothicFont(16, true)));
  pauseMark_->setAutoFillBackground(true);
  pauseMark_->setPalette(notePalette);
  pauseMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
  Wording(pauseMark_, Words("board", " 一時停止 "));
  auto placePause = [this] {
    pauseMark_->adjustSize();
    pauseMark_->move((kClientWidth - pauseMark_->width()) / 2,
                     (kClientHeight - pauseMark_->height()) / 3);
  };
  placePause();
  OnLanguageChange(pauseMark_, placePause);
  pauseMark_->hide();
  keys_->pauseSwitched = [this] { return SwitchPause(); };
  netWait_ = Named("NetWait", MakeLabel(client, {0, 0}, "", GothicFont(12)));
  netWait_->setAlignment(Qt::AlignCenter);
  netWait_->setAutoFillBackground(true);
  netWait_->setPalette(notePalette);
  netWait_->setAttribute(Qt::WA_TransparentForMouseEvents);
  netWait_->hide();
  keys_->escapeKey = [this] { return NetEscape(); };
  // Over a network only the host chooses the pace, during the race.
  keys_->fastPlayAllowed = [this] {
    return !net_ || (net_->GetRole() == Role::Host && desk_->Networked());
  };
  keys_->networkAsked = [this] {
    if (AtTitle() && !net_) ShowNetworkPanel();
  };
  desk_->phaseHeard = [this](Phase phase) {
    if (phase == Phase::Result && net_) net_->RaceOver();
    if (!pauseAsked_ || phase == Phase::ReelSpinning) return;
    pauseAsked_ = false;
    if (phase != Phase::Idle && phase != Phase::Result) Pause();
  };
  // Fast play, mute and the language as the player left them; the rest once
  // the data are loaded.
  kept_ = stored_ = services_.settings.Read();
  keys_->SetFastPlay(kept_.fastPlay);
  keys_->SetMuted(kept_.muted);
  if (kept_.language != Language::Japanese) ChooseLanguage(kept_.language);
  keys_->languageSwitched = [this] {
    UseLanguage(CurrentLanguage() == Language::Japanese ? Language::English : Language::Japanese);
    // The language now spoken, named in itself.
    ShowNote(Say("keys", "日本語"), 1500);
  };
  // A working folder with none of the data files gives the installed set,
  // so that `marupeko` typed anywhere plays; the registration's chooser
  // opens there too.
  startDir_ =
      DataFolder(LocalPath(QDir::currentPath()), LocalPath(QCoreApplication::applicationDirPath()));
  adjustSize();
  CentreOnOuterSize();
  FormCreate();
}

TForm1::~TForm1() {
  // The other side is told, and the lockstep leaves the race before the core goes.
  if (net_) {
    net_->Leave();
    desk_->EndNetwork();
    net_.reset();
  }
  if (idleCall_) services_.scheduler.Cancel(idleCall_);
}

QSize TForm1::OuterSize() const {
  return frameGeometry().size();
}

void TForm1::KeepCharacterFile(int index, const std::string& path) {
  desk_->KeepCharacterFile(index, path);
}

void TForm1::CentreOnOuterSize() {
  const QSize outer = OuterSize();
  centredFor_ = outer;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    // A window opened to watch a replay stands a little off the centre,
    // where the game's own window is.
    const int off = desk_ && desk_->WatchingOnly() ? kWatchOnlyOffset : 0;
    move((s.width() - outer.width()) / 2 + off, (s.height() - outer.height()) / 2 + off);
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
  // Each text worded now and at each change of language.
  auto menu = [](QMenu* m, Phrase words) {
    Wording(m, words);
    return m;
  };
  auto item = [](QMenu* m, Phrase words) {
    QAction* a = m->addAction(QString());
    Wording(a, words);
    return a;
  };
  QMenu* fileMenu = menu(bar->addMenu(QString()), Words("menu", "ファイル"));
  K1 = Named("K1", fileMenu->menuAction());
  QMenu* characterMenu = menu(fileMenu->addMenu(QString()), Words("menu", "キャラ登録"));
  K4 = Named("K4", characterMenu->menuAction());
  K6 = Named("K6", item(characterMenu, Words("menu", "プレイヤー１")));
  K7 = Named("K7", item(characterMenu, Words("menu", "プレイヤー２")));
  K8 = Named("K8", item(fileMenu, Words("menu", "プレイヤー登録")));
  K2 = Named("K2", item(fileMenu, Words("menu", "ゲームスタート")));
  fileMenu->addSeparator();
  K5 = Named("K5", item(fileMenu, Words("menu", "やり直す")));
  K3 = Named("K3", item(fileMenu, Words("menu", "タイトルへ戻る")));
  fileMenu->addSeparator();
  Close1 = Named("Close1", item(fileMenu, Words("menu", "閉じる")));
  QMenu* versionMenu = menu(bar->addMenu(QString()), Words("menu", "バージョン情報"));
  K9 = Named("K9", versionMenu->menuAction());
  K11 = Named("K11", item(versionMenu, Words("menu", "送金方法")));
  K10 = Named("K10", item(versionMenu, Words("menu", "バージョン情報")));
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
  // The first idle moment comes once the loading panel has been drawn.
  if (watched == Panel6 && event->type() == QEvent::Paint && idleInstalled_) {
    idleInstalled_ = false;
    idleCall_ = services_.scheduler.Post([this] { FirstIdle(); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::WatchOnly(LoadedReplay replay) {
  desk_->WatchOnly(std::move(replay));
  // Beside the game's window, not exactly over it.
  CentreOnOuterSize();
}

void TForm1::UseLanguage(Language language) {
  ChooseLanguage(language);  // when it cannot, a line on standard error
  kept_.language = CurrentLanguage();
  Keep();
}

bool TForm1::AtTitle() const {
  return LoadingDone() && !net_ && !desk_->Watching() && !board_->Race().RaceRunning() &&
         !Panel11->isVisible() && !Panel12->isVisible();
}

void TForm1::WatchReplayFile(const QString& path) {
  std::optional<LoadedReplay> replay = desk_->Read(path);
  if (!replay || !AtTitle()) return;
  desk_->Watch(*std::move(replay));
  // A replay starts at its recorded pace however it was opened; F speeds
  // up this watching alone.
  keys_->SetFastPlay(false);
  K2Click();
}

bool TForm1::SwitchPause() {
  NetRace* net = NetRacing();
  if (paused_ || (net && pauseAsked_)) {
    Resume();
    if (net) net->LocalPause(false);
    return true;
  }
  const Game& game = board_->Race();
  const Phase phase = game.session.CurrentPhase();
  if (!game.RaceRunning() || phase == Phase::Idle || phase == Phase::Result) return false;
  // Over a network, the other machine pauses too, its mark naming this
  // side's player.
  pauseBy_ = net ? -1 : -2;
  if (net) net->LocalPause(true);
  // A pause with the reel spinning would let a person aim.
  if (phase == Phase::ReelSpinning)
    pauseAsked_ = !pauseAsked_;
  else
    Pause();
  return true;
}

void TForm1::PausedThere(bool paused) {
  if (!paused) {
    Resume();
    return;
  }
  if (paused_) return;
  pauseBy_ = 1;
  if (board_->Race().session.CurrentPhase() == Phase::ReelSpinning)
    pauseAsked_ = true;
  else
    Pause();
}

void TForm1::Pause() {
  paused_ = true;
  services_.scheduler.Hold(true);
  // Over a network the mark names who paused: this machine's player or
  // the other's.
  QString text = Say("board", " 一時停止 ");
  if (const NetRace* net = NetRacing(); net && pauseBy_ != -2) {
    const int side = pauseBy_ == -1 ? net->LocalSide() : 1 - net->LocalSide();
    text = Say("board", " 一時停止（%1） ")
               .arg(FromUtf8(board_->Race().State().templates[std::size_t(side)].name));
  }
  pauseMark_->setText(text);
  pauseMark_->adjustSize();
  pauseMark_->move((kClientWidth - pauseMark_->width()) / 2,
                   (kClientHeight - pauseMark_->height()) / 3);
  pauseMark_->show();
  pauseMark_->raise();
}

void TForm1::Resume() {
  pauseAsked_ = false;
  if (!paused_) return;
  paused_ = false;
  pauseMark_->hide();
  services_.scheduler.Hold(false);
}

void TForm1::ShowNote(const QString& text, int ms) {
  note_->setText(" " + text + " ");
  note_->adjustSize();
  note_->move((kClientWidth - note_->width()) / 2, kClientHeight - note_->height() - 8);
  note_->show();
  note_->raise();
  noteTimer_->start(ms);
}

void TForm1::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  const bool modifierOnly =
      k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta;
  if (AtTitle() && !e->isAutoRepeat() && !modifierOnly) ShowNote(Say(kTitleHint), 4000);
  QMainWindow::keyPressEvent(e);
}

void TForm1::mousePressEvent(QMouseEvent* e) {
  if (AtTitle()) ShowNote(Say(kTitleHint), 4000);
  QMainWindow::mousePressEvent(e);
}

void TForm1::dragEnterEvent(QDragEnterEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  if (AtTitle() && urls.size() == 1 && urls.front().isLocalFile()) e->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* e) {
  const QList<QUrl> urls = e->mimeData()->urls();
  if (!AtTitle() || urls.size() != 1 || !urls.front().isLocalFile()) return;
  e->acceptProposedAction();
  const QString path = urls.front().toLocalFile();
  // Watched once the drop is over: the file manager is not kept waiting.
  QMetaObject::invokeMethod(
      this, [this, path] { WatchReplayFile(path); }, Qt::QueuedConnection);
}

}  // namespace marupeko
