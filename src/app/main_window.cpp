/*
 * Builds the game's main window: a fixed-size client widget holding the status panels, the board's
 * paint box, the message memo, the loading panel, the slot panel and the registration and setup
 * panels, each at a fixed place, and then puts the race's state at its start. Loading is put off:
 * FormCreate installs an event filter on the loading panel, and that panel's first paint posts
 * FirstIdle through the scheduler, so the data are read only once the panel is on screen.
 * showEvent centres the window and the panel again when the frame is known, and menu commands run
 * queued, after the menu has closed.
 */
#include "app/main_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>

namespace marupeko {

QString FromUtf8(const std::string& s) {
  // Takes the string's size rather than stopping at a terminator, so embedded null bytes are kept.
  return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// All five timers run on the services' scheduler; Timer3 gets an interval of 1000 and never a
// handler here.
TForm1::TForm1(const Services& services)
    : Timer1(*services.scheduler),
      Timer2(*services.scheduler),
      SlotTimer(*services.scheduler),
      WaitNext(*services.scheduler),
      Timer3(*services.scheduler, 1000),  // the toolkit's default interval, no handler
      services_(services) {
  setWindowTitle("Form1");
  setFont(GothicFont(12));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  client = new QWidget(this);
  client->setFixedSize(kClientWidth, kClientHeight);
  // A native child window of its own, so that the client area is a real
  // window of its own size, as the toolkit's client area is.
  client->setAttribute(Qt::WA_NativeWindow);
  setCentralWidget(client);
  BuildMenu();
  // With the client's size fixed, this constraint holds the window at client plus menu bar and
  // stops the player resizing it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Designer components, bottom to top.
  Image4 = new ImageBox(client, QRect(200, 56, 105, 105));
  Image4->Canvas() = QImage();  // no picture until the title is loaded
  Image4->hide();
  BuildStatusPanel(0);
  BuildStatusPanel(1);
  // Widgets made later are drawn above their earlier siblings, so the order of creation here is
  // the order of stacking.
  Panel3 = new Panel(client, QRect(3, 155, 484, 154), Panel::Bevel::None, Panel::Bevel::Lowered);
  PaintBox5 = new PaintBox(Panel3, QRect(2, 2, 480, 150));
  PaintBox5->setFont(GothicFont(12));
  PaintBox5->onPaint = [this](QPainter& p) { PaintBox5Paint(p); };
  Memo1 = new QPlainTextEdit(client);
  Memo1->setGeometry(0, 310, 489, 73);
  Memo1->setReadOnly(true);
  Memo1->setFocusPolicy(Qt::NoFocus);
  Memo1->setFont(GothicFont(15));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Made after the board and memo so it covers them; it stays at the client's corner until
  // CentreOnOuterSize moves it.
  Panel6 = new Panel(client, QRect(0, 0, 273, 129));
  Panel6->setAttribute(Qt::WA_TransparentForMouseEvents);  // shows progress, takes no input
  Label21 = MakeLabel(Panel6, {71, 24}, "データ読み込み中", GothicFont(16, true));
  Label22 = MakeLabel(Panel6, {89, 56}, "少し待ってね", GothicFont(16, true));
  ProgressBar1 = new ProgressBar(Panel6, QRect(16, 96, 249, 17));
  BuildSlotPanel();
  BuildRegistrationPanel();
  BuildSetupPanel();

  // Construction steps, in order.
  players[0] = players[1] = templates[0] = templates[1] = PlayerRecord{};
  squares.assign(kMaxSquares, Square{});
  // The data folder is the working folder at the moment the window is made.
  startDir = QDir::currentPath().toStdString();
  ShowPanels(false);
  FillOpeningScript();
  registerTarget = 1;
  // Sizing before centring lets the outer size count the menu bar; the frame is still unknown, so
  // showEvent centres again.
  adjustSize();
  CentreOnOuterSize();
  imageNames[0].clear();
  imageNames[1].clear();
  tileNames.clear();
  Timer1.SetInterval(0);
  boardStrip = QImage(720, 150, QImage::Format_RGB32);
  boardStrip.fill(Qt::black);
  view = ViewWindow{0, 8, 0};
  // Nothing is loaded yet; loading sets these flags.
  sheetLoaded[0] = sheetLoaded[1] = tilesLoaded = mapLoaded = soundReady[0] = soundReady[1] = false;
  for (int i = 0; i < 2; ++i) {
    PlayerRecord& p = players[i];
    backBuffer[i] = QImage(50, 60, QImage::Format_RGB32);
    backBuffer[i].fill(Qt::black);
    p.backSrc = Rect{0, 0, 50, 60};
    p.slotLeft = 0;
    // The two players' slots sit 30 pixels apart.
    p.slotTop = i == 0 ? 190 : 220;
    p.spinInterval = 50;
    p.spinStep = 5;
    p.arrowRow = 0;
    p.number = i + 1;
    p.state = PlayerState::Playing;
    p.control = Control::Person;
  }
  stepsLeft = 0;
  reelBitmap = QImage(28, 120, QImage::Format_RGB32);
  reelBitmap.fill(Qt::white);
  InitReel();  // the random source was seeded from the clock when it was made
  // Only Timer2 gets its handler here; Timer1's interval is set to 0.
  Timer2.SetHandler([this] { CameraTick(); });
  // Last, because it installs the filter on Panel6, which must already exist.
  FormCreate();
}

TForm1::~TForm1() = default;

QSize TForm1::OuterSize() const {
  // The frame geometry counts the window's frame as well as its contents.
  return frameGeometry().size();
}

void TForm1::CentreOnOuterSize() {
  const QSize outer = OuterSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize s = screen->geometry().size();
    // Centred on the primary screen; without one the window stays put, but the panel below is
    // still placed.
    move((s.width() - outer.width()) / 2, (s.height() - outer.height()) / 2);
  }
  // The loading panel depends only on the window's outer size.
  Panel6->move((outer.width() - 273) / 2, (outer.height() - 129) / 3);
}

void TForm1::BuildMenu() {
  QMenuBar* bar = menuBar();
  // The menu bar stays inside the window rather than going to a desktop-wide bar.
  bar->setNativeMenuBar(false);
  fileMenu = bar->addMenu("ファイル");
  K1 = fileMenu->menuAction();
  characterMenu = fileMenu->addMenu("キャラ登録");
  K4 = characterMenu->menuAction();
  K6 = characterMenu->addAction("プレイヤー１");
  K7 = characterMenu->addAction("プレイヤー２");
  K8 = fileMenu->addAction("プレイヤー登録");
  K2 = fileMenu->addAction("ゲームスタート");
  fileMenu->addSeparator();
  K5 = fileMenu->addAction("やり直す");
  K3 = fileMenu->addAction("タイトルへ戻る");
  fileMenu->addSeparator();
  Close1 = fileMenu->addAction("閉じる");
  versionMenu = bar->addMenu("バージョン情報");
  K9 = versionMenu->menuAction();
  K11 = versionMenu->addAction("送金方法");
  K10 = versionMenu->addAction("バージョン情報");
  K5->setEnabled(false);
  K3->setEnabled(false);
  // Menu commands run once the menu has closed, as a toolkit's click does.
  auto later = [this](QAction* action, void (TForm1::*handler)()) {
    connect(
        action, &QAction::triggered, this, [this, handler] { (this->*handler)(); },
        Qt::QueuedConnection);
  };
  later(K2, &TForm1::K2Click);
  // やり直す runs the same handler as ゲームスタート.
  later(K5, &TForm1::K2Click);
  later(K3, &TForm1::K3Click);
  later(Close1, &TForm1::Close1Click);
  later(K10, &TForm1::K10Click);
  later(K11, &TForm1::K11Click);
}

void TForm1::BuildStatusPanel(int i) {
  // A reference to the member pointer, so the assignment below sets Panel1 or Panel2 itself.
  Panel*& panel = i == 0 ? Panel1 : Panel2;
  panel = new Panel(client, QRect(i == 0 ? 0 : 248, 0, 241, 153), Panel::Bevel::Lowered,
                    Panel::Bevel::None, 2);
  const QFont f = GothicFont(15);
  // Player 2's value column sits two pixels further right.
  const int valueX = i == 0 ? 86 : 88;
  QLabel** l = statusLabel[i];
  l[0] = MakeLabel(panel, {8, 8}, "名前", f);
  l[1] = MakeLabel(panel, {8, 28}, "体力", f);
  l[2] = MakeValueLabel(panel, QRect(40, 28, 38, 15), "100", GothicFont(15, true));
  l[2]->setAutoFillBackground(true);
  l[3] = MakeLabel(panel, {8, 48}, "スロット", f);
  l[4] = MakeLabel(panel, {24, 68}, "回転速度", f);
  l[5] = MakeValueLabel(panel, QRect(valueX, 68, 35, 15), "100", f);
  l[6] = MakeLabel(panel, {24, 88}, "矢印位置", f);
  l[7] = MakeValueLabel(panel, QRect(valueX, 88, 35, 15), i == 0 ? "1" : "  1", f);
  l[8] = MakeLabel(panel, {8, 108}, "残りの距離", f);
  l[9] = MakeValueLabel(panel, QRect(valueX, 108, 35, 15), "100", f);
  Panel*& frame = i == 0 ? Panel4 : Panel5;
  frame = new Panel(panel, QRect(128, 8, 102, 137), Panel::Bevel::Raised);
  ImageBox*& portrait = i == 0 ? Image2 : Image3;
  portrait = new ImageBox(frame, QRect(1, 1, 100, 135));
}

void TForm1::BuildSlotPanel() {
  Panel7 = new Panel(client, QRect(272, 354, 107, 103));
  Panel7->hide();
  Panel10 = new Panel(Panel7, QRect(2, 4, 18, 94));
  QPalette white = Panel10->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel10->setPalette(white);
  Image1 = new ImageBox(Panel10, QRect(1, 2, 16, 28));
  Panel8 = new Panel(Panel7, QRect(20, 4, 32, 94), Panel::Bevel::Lowered);
  PaintBox6 = new PaintBox(Panel8, QRect(2, 2, 28, 90));
  PaintBox6->onPaint = [this](QPainter& p) { PaintBox6Paint(p); };
  Panel9 = new Panel(Panel7, QRect(54, 4, 51, 49), Panel::Bevel::Raised, Panel::Bevel::Lowered);
  Label23 = new QLabel("Player", Panel9);
  Label23->setFont(GothicFont(12));
  Label23->setGeometry(2, 8, 32, 12);
  Label24 = new QLabel("名前", Panel9);
  Label24->setFont(MinchoFont(11));
  Label24->setGeometry(2, 26, 33, 11);
  Button11 = new QPushButton("Start", Panel7);
  Button11->setFont(GothicFont(12));
  Button11->setGeometry(54, 56, 51, 44);
}

void TForm1::BuildRegistrationPanel() {
  Panel11 =
      new Panel(client, QRect(120, 136, 169, 161), Panel::Bevel::Raised, Panel::Bevel::None, 2);
  Panel11->hide();
  QLabel** l = registrationLabel;  // l[0] is Label25 ... l[10] is Label35
  // The panel's title is the last label slot.
  l[10] = MakeLabel(Panel11, {8, 8}, "プレイヤー１", GothicFont(16));
  l[0] = MakeLabel(Panel11, {16, 32}, "名前", GothicFont(16));
  l[1] = MakeLabel(Panel11, {64, 32}, "名前", GothicFont(16));
  const char* names[] = {"体力", "矢印位置", "回転間隔", "回転幅"};
  for (int k = 0; k < 4; ++k) {
    // Four rows 16 pixels apart from y = 56 (the last at 104), each a name at an even index and
    // its value at the next odd one.
    l[2 + 2 * k] = MakeLabel(Panel11, {64, 56 + 16 * k}, names[k], GothicFont(12));
    l[3 + 2 * k] = MakeValueLabel(Panel11, QRect(120, 56 + 16 * k, 39, 12), "0000", GothicFont(12));
  }
  BitBtn1 = new QPushButton("OK", Panel11);
  BitBtn1->setGeometry(8, 128, 57, 25);
  Button1 = new QPushButton("新たに読み込む", Panel11);
  Button1->setGeometry(72, 128, 91, 25);
}

void TForm1::BuildSetupPanel() {
  Panel12 = new Panel(client, QRect(416, -24, 265, 209));
  Panel12->hide();
  const QFont f = GothicFont(16);
  for (int i = 0; i < 2; ++i) {
    QGroupBox*& box = i == 0 ? GroupBox1 : GroupBox2;
    box = new QGroupBox(i == 0 ? "プレイヤー１" : "プレイヤー２", Panel12);
    box->setGeometry(8, i == 0 ? 8 : 88, 241, 73);
    box->setFont(f);
    QRadioButton*& computer = i == 0 ? RadioButton1 : RadioButton3;
    QRadioButton*& person = i == 0 ? RadioButton2 : RadioButton4;
    computer = new QRadioButton("コンピューター", box);
    computer->setGeometry(16, 24, 113, 17);
    person = new QRadioButton("ひと", box);
    person->setGeometry(16, 48, 113, 17);
    // Each player starts as a person.
    person->setChecked(true);
    QPushButton*& rename = i == 0 ? Button2 : Button3;
    rename = new QPushButton("名前の変更", box);
    rename->setGeometry(144, 42, 89, 25);
    nameEdit[i] = new QLineEdit(box);
    nameEdit[i]->setGeometry(32, 42, 105, 24);
    // The name editor stays hidden until asked for.
    nameEdit[i]->hide();
  }
  Button4 = new QPushButton("OK", Panel12);
  Button4->setGeometry(88, 176, 75, 25);
  Button4->setFont(f);
}

void TForm1::FormCreate() {
  // The data are loaded on the first idle moment, once the window is up.
  idleInstalled_ = true;
  Panel6->installEventFilter(this);
}

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // The frame is known only now: centre the window and the loading panel
  // again on the true outer size.
  if (idleInstalled_) CentreOnOuterSize();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The first idle moment comes once the loading panel has been drawn.
  if (watched == Panel6 && event->type() == QEvent::Paint && idleInstalled_) {
    // Cleared before posting so later paints post nothing more; FirstIdle itself also returns
    // early once loading has started.
    idleInstalled_ = false;
    // Posted, not called, so the loading runs after this paint has finished and the panel is
    // visible.
    services_.scheduler->Post([this] { FirstIdle(); });
  }
  // The filter only watches: every event still goes on to its widget.
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace marupeko
