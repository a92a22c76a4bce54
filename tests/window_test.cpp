// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "shell/board/slot_panel.h"
#include "shell/platform/qt_services.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

struct MenuState {
  bool k2, k3, k4, k5, k8, close;
  friend bool operator==(const MenuState&, const MenuState&) = default;
};
constexpr MenuState kTitleMenus{true, false, true, false, true, true};
constexpr MenuState kRaceMenus{false, true, false, true, false, false};

class MainWindowTest : public WindowTest {
 public:
  MenuState Menus() const {
    auto on = [this](const char* name) { return W<QAction>(name)->isEnabled(); };
    return {on("K2"), on("K3"), on("K4"), on("K5"), on("K8"), on("Close1")};
  }
  bool Visible(const char* name) const { return W(name)->isVisible(); }
  bool RacePanelsVisible() const {
    return Visible("Panel1") && Visible("Panel2") && Visible("Panel3") && Visible("Memo1");
  }
  ImageBox* Title() const { return W<ImageBox>("Image4"); }
};

TEST_F(MainWindowTest, BeforeLoadingOnlyTheLoadingPanelShows) {
  Build();
  form->show();  // the loading waits for the first idle moment
  EXPECT_TRUE(Visible("Panel6"));
  for (const char* hidden :
       {"Panel1", "Panel2", "Panel3", "Memo1", "Image4", "Panel7", "Panel11", "Panel12"})
    EXPECT_FALSE(Visible(hidden)) << hidden;
  EXPECT_EQ(form->centralWidget()->size(), QSize(kClientWidth, kClientHeight));
  const QSize outer = form->OuterSize();
  EXPECT_EQ(W("Panel6")->pos(), QPoint((outer.width() - 273) / 2, (outer.height() - 129) / 3));
  EXPECT_EQ(Menus(), kTitleMenus);
  EXPECT_EQ(state().view, (ViewWindow{0, 8, 0}));
  EXPECT_EQ(state().players[1].slotTop, 220);
  EXPECT_EQ(state().players[0].control, Control::Person);
  EXPECT_FALSE(state().mapLoaded || state().tilesLoaded || state().sheetLoaded[0] ||
               state().sheetLoaded[1]);
  // The panels show their first captions until a race fills them.
  EXPECT_EQ(Label(1)->text(), "名前");
  EXPECT_EQ(Label(3)->text(), "100");
  EXPECT_EQ(Label(8)->text(), "1");
  EXPECT_EQ(Label(18)->text(), "  1");
}

// One line of the window's inventory: a widget found by its design name.
struct Item {
  const char* name;
  QRect geometry;  // in the parent; a size of 0 x 0: fits its text, only the place counts
  int font = 0;    // pixel height; 0: not checked
  bool bold = false;
  const char* bevels = "";      // "outer/inner/width" of a panel, e.g. "raised/lowered/1"
  const char* scrollBars = "";  // "vertical/horizontal" of a memo: "off/off", "on/off"
};

std::string BevelText(const Panel& p) {
  auto name = [](Panel::Bevel b) {
    return b == Panel::Bevel::Raised ? "raised" : b == Panel::Bevel::Lowered ? "lowered" : "none";
  };
  return std::string(name(p.Outer())) + "/" + name(p.Inner()) + "/" +
         std::to_string(p.BevelWidth());
}

std::string ScrollText(const QPlainTextEdit& m) {
  auto name = [](Qt::ScrollBarPolicy p) {
    return p == Qt::ScrollBarAlwaysOn ? "on" : p == Qt::ScrollBarAlwaysOff ? "off" : "as needed";
  };
  return std::string(name(m.verticalScrollBarPolicy())) + "/" + name(m.horizontalScrollBarPolicy());
}

void ExpectInventory(const QWidget& window, const std::vector<Item>& items) {
  for (const Item& item : items) {
    SCOPED_TRACE(item.name);
    const auto* w = window.findChild<QWidget*>(QString::fromLatin1(item.name));
    ASSERT_TRUE(w);
    if (item.geometry.size().isEmpty())
      EXPECT_EQ(w->pos(), item.geometry.topLeft());
    else
      EXPECT_EQ(w->geometry(), item.geometry);
    if (item.font) {
      EXPECT_EQ(w->font().pixelSize(), item.font);
      EXPECT_EQ(w->font().bold(), item.bold);
    }
    if (*item.bevels) {
      const auto* panel = dynamic_cast<const Panel*>(w);
      ASSERT_TRUE(panel);
      EXPECT_EQ(BevelText(*panel), item.bevels);
    }
    if (*item.scrollBars) {
      const auto* memo = qobject_cast<const QPlainTextEdit*>(w);
      ASSERT_TRUE(memo);
      EXPECT_EQ(ScrollText(*memo), item.scrollBars);
    }
  }
}

TEST_F(MainWindowTest, EveryWidgetHasItsPlaceSizeFontAndFrame) {
  Build();
  form->show();
  const std::vector<Item> window = {
      {"Image4", {200, 56, 105, 105}},
      {"Panel1", {0, 0, 241, 153}, 0, false, "lowered/none/2"},
      {"Panel2", {248, 0, 241, 153}, 0, false, "lowered/none/2"},
      {"Label1", {8, 8, 0, 0}, 15},
      {"Label2", {8, 28, 0, 0}, 15},
      {"Label3", {40, 28, 38, 15}, 15, true},
      {"Label6", {86, 68, 35, 15}, 15},
      {"Label16", {88, 68, 35, 15}, 15},
      {"Label9", {8, 108, 0, 0}, 15},
      {"Label20", {88, 108, 35, 15}, 15},
      {"Panel4", {128, 8, 102, 137}},
      {"Image3", {1, 1, 100, 135}},
      {"Panel3", {3, 155, 484, 154}, 0, false, "raised/lowered/1"},
      {"PaintBox5", {2, 2, 480, 150}, 12},
      {"Memo1", {0, 310, 489, 73}, 15, false, "", "off/off"},
      {"Label21", {71, 24, 0, 0}, 16, true},
      {"Label22", {89, 56, 0, 0}, 16, true},
      {"ProgressBar1", {16, 96, 249, 17}},
      {"Panel7", {272, 354, 107, 103}},
      {"Panel9", {54, 4, 51, 49}, 0, false, "raised/lowered/1"},
      {"Panel11", {120, 136, 169, 161}, 0, false, "raised/none/2"},
      {"Label35", {8, 8, 0, 0}, 16},
      {"Label26", {64, 32, 0, 0}, 16},
      {"Label27", {64, 56, 0, 0}, 12},
      {"Label34", {120, 104, 39, 12}, 12},
      {"BitBtn1", {8, 128, 57, 25}, 12},
      {"Button1", {72, 128, 91, 25}, 12},
      {"Panel12", {416, -24, 265, 209}},
      {"GroupBox1", {8, 8, 241, 73}, 16},
      {"RadioButton1", {16, 24, 113, 17}, 16},
      {"RadioButton4", {16, 48, 113, 17}, 16},
      {"Button3", {144, 42, 89, 25}, 16},
      {"GroupBox2", {8, 88, 241, 73}, 16},
      {"Button4", {88, 176, 75, 25}, 12},
  };
  ExpectInventory(*form, window);
  EXPECT_EQ(form->centralWidget()->size(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(W("Panel6")->size(), QSize(273, 129));

  about.SetPage(TForm5::kTextPage);
  about.FormShow();
  const std::vector<Item> aboutWindow = {
      {"BitBtn1", {144, 248, 75, 25}, 12},
      {"Panel1", {8, 8, 361, 193}},
      {"Label1", {104, 16, 0, 0}, 32},
      {"Label2", {208, 56, 0, 0}, 24},
      {"Label3", {88, 88, 0, 0}, 16},
      {"Label6", {16, 160, 0, 0}, 15},
      {"Panel2", {8, 24, 68, 68}, 0, false, "lowered/none/2"},
      {"Image1", {2, 2, 64, 64}},
      {"Panel3", {8, 8, 361, 233}},
      {"Memo1", {8, 8, 345, 217}, 13, false, "", "on/off"},
  };
  ExpectInventory(about, aboutWindow);
  // Without a horizontal scroll bar every line of the text page must fit.
  const auto* memo = about.Memo1;
  const int room = memo->width() - memo->verticalScrollBar()->sizeHint().width() -
                   2 * memo->frameWidth() - 2 * int(memo->document()->documentMargin());
  for (const QString& line : memo->toPlainText().split('\n'))
    EXPECT_LE(memo->fontMetrics().horizontalAdvance(line), room) << line.toStdString();
}

TEST_F(MainWindowTest, CompleteDataSetReachesTheTitle) {
  Start();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(state().mapLoaded && state().tilesLoaded && state().sheetLoaded[0] &&
              state().sheetLoaded[1]);
  EXPECT_TRUE(state().soundReady[0] && state().soundReady[1]);
  EXPECT_FALSE(Visible("Panel6"));
  ASSERT_TRUE(Title()->isVisible());
  const QSize outer = form->OuterSize();
  EXPECT_EQ(Title()->geometry(),
            QRect((outer.width() - 440) / 2, (outer.height() - 250) / 3, 440, 250));
  const auto* progress = W<ProgressBar>("ProgressBar1");
  EXPECT_EQ(progress->Position(), progress->Maximum());
  EXPECT_EQ(progress->Maximum(), 11);  // the tile archive was read last
  EXPECT_EQ(board->Player(0).sprites.Count(), 10);
  EXPECT_EQ(board->Player(1).portraits.Count(), 5);
  EXPECT_EQ(board->Tiles().Count(), 11);
  EXPECT_EQ(state().squareCount, 109);
  EXPECT_EQ(state().players[0].name, "サポル");
  EXPECT_EQ(state().templates[1].name, "キランデ");
  EXPECT_EQ(state().speech[1][1], "ふふん、そのまんまるボディで走れるの？");
  EXPECT_EQ(state().roles[0][SpriteRole::Ordinary], 4);
  EXPECT_EQ(state().tileRoles[SquareKind::Goal1], 8);
  EXPECT_EQ(Menus(), kTitleMenus);
  // The idle handler is gone: another idle moment, the loading panel drawn
  // again, loads nothing again.
  form->ShowLoading(true);
  W("Panel6")->repaint();
  clock.RunPosted();
  form->ShowLoading(false);
  EXPECT_EQ(board->Player(0).sprites.Count(), 10);
}

// Calls `onPaint` each time the watched widget is painted.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* watched, std::function<void()> onPaint) : onPaint_(std::move(onPaint)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) onPaint_();
    return false;
  }

 private:
  std::function<void()> onPaint_;
};

TEST_F(MainWindowTest, TheLoadingBarIsSeenToFillOncePerArchive) {
  Build();
  form->show();
  auto* bar = W<ProgressBar>("ProgressBar1");
  // Empty and full look different.
  bar->SetRange(0, 15);
  bar->SetPosition(0);
  const QImage empty = bar->grab().toImage();
  bar->SetPosition(15);
  EXPECT_NE(bar->grab().toImage(), empty);
  bar->SetPosition(0);
  // While the files load, the bar is drawn though the loading holds the
  // event loop: empty and full for each archive, and once a frame between
  // (no time passes on the test's clock, so no step between is drawn).
  std::vector<std::pair<int, int>> painted;  // (position, maximum) when drawn
  PaintWatch watch(bar, [&] { painted.emplace_back(bar->Position(), bar->Maximum()); });
  QCoreApplication::processEvents();
  painted.clear();  // the first frame, before the loading
  clock.RunPosted();
  ASSERT_TRUE(form->LoadingDone());
  // (The bar is empty before the first archive: nothing to draw there.)
  const std::vector<std::pair<int, int>> expected = {
      {15, 15}, {0, 15}, {15, 15}, {0, 11}, {11, 11}};
  EXPECT_EQ(painted, expected);
}

TEST_F(MainWindowTest, MessageBoxesAreNeverWiderThanTheGameWindow) {
  const std::string missing = "\n　map.ybd\n　sapolu.ycd\n　kirande.ycd\n　haikei.ymd";
  for (const std::string& text :
       {"次のファイルがないか使えないので、レースを始められません。" + missing +
            "\nゲームを起動したフォルダにファイルを置いてから、もう一度起動してね。",
        std::string(60, 'x') + " " + std::string(60, 'y'),
        std::string("もう起動してるって(^^;)")}) {
    SCOPED_TRACE(text);
    for (auto icon : {QMessageBox::NoIcon, QMessageBox::Critical}) {
      const auto box = BuildMessageBox(text, icon);
      box->show();
      // The box and the game window get the same frame around them.
      EXPECT_LE(box->width(), kMaxMessageBoxWidth);
      // Nothing of the text is cut off.
      const auto* label = box->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively);
      ASSERT_TRUE(label);
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      box->hide();
    }
  }
}

TEST_F(MainWindowTest, EachMissingOrRefusedFileIsLeftOutAndNamedWithItsReason) {
  struct Case {
    const char* what;
    std::function<void(WindowTest&)> change;
    std::string notLoaded;              // the file whose flag stays false
    std::vector<std::string> messages;  // each must be found in the messages shown, in order
  };
  auto truncate = [](const char* file, int keep) {
    return [file, keep](WindowTest& t) { t.Write(file, t.Read(file).left(keep)); };
  };
  auto remove = [](const char* file) { return [file](WindowTest& t) { t.Remove(file); }; };
  auto garbage = [](const char* file) {
    return [file](WindowTest& t) { t.Write(file, QByteArray(3000, 'x')); };
  };
  // A named pipe or a folder under the file's name: nothing may block on it.
  auto pipe = [](const char* file) {
    return [file](WindowTest& t) {
      t.Remove(file);
      ASSERT_EQ(mkfifo(QFile::encodeName(t.Path(file)).constData(), 0600), 0);
    };
  };
  auto folder = [](const char* file) {
    return [file](WindowTest& t) {
      t.Remove(file);
      ASSERT_TRUE(QDir().mkdir(t.Path(file)));
    };
  };
  // The WAV's format chunk: sample rate at 24, block size at 32.
  auto wavField = [](const char* file, int at, int bytes) {
    return [file, at, bytes](WindowTest& t) {
      QByteArray b = t.Read(file);
      b.replace(at, bytes, QByteArray(bytes, '\0'));
      t.Write(file, b);
    };
  };
  const std::string refused = "はこのゲームには使えないデータです｡";
  const std::string noRace = "次のファイルがないか使えないので、レースを始められません。\n　";
  const std::string unusable = "次のファイルは使えませんでした。\n　";
  const std::vector<Case> cases = {
      {"effect02.wav missing: silent footsteps, no message",
       remove("effect02.wav"),
       "effect02.wav",
       {}},
      {"effect01.wav not a WAV",
       garbage("effect01.wav"),
       "effect01.wav",
       {unusable + "effect01.wav\nゲームはこのまま遊べます。"}},
      {"effect01.wav at a sample rate of 0",
       wavField("effect01.wav", 24, 4),
       "effect01.wav",
       {unusable + "effect01.wav"}},
      {"effect02.wav with a block size of 0",
       wavField("effect02.wav", 32, 2),
       "effect02.wav",
       {unusable + "effect02.wav"}},
      {"effect02.wav a named pipe",
       pipe("effect02.wav"),
       "effect02.wav",
       {unusable + "effect02.wav"}},
      {"sapolu.ycd missing", remove("sapolu.ycd"), "sapolu.ycd", {noRace + "sapolu.ycd\n"}},
      {"kirande.ycd with a refused header",
       [](WindowTest& t) {
         QByteArray b = t.Read("kirande.ycd");
         b[8] = 2;
         t.Write("kirande.ycd", b);
       },
       "kirande.ycd",
       {"kirande.ycd" + refused, noRace + "kirande.ycd\n"}},
      {"kirande.ycd cut short",
       truncate("kirande.ycd", 5000),
       "kirande.ycd",
       {"kirande.ycd" + refused + "\n（ファイルが途中で切れています）", noRace + "kirande.ycd"}},
      {"kirande.ycd a folder",
       folder("kirande.ycd"),
       "kirande.ycd",
       {"kirande.ycd" + refused + "\n（ふつうのファイルではありません）", noRace + "kirande.ycd"}},
      {"haikei.ymd cut short",
       truncate("haikei.ymd", 100),
       "haikei.ymd",
       {"haikei.ymd" + refused + "\n（ファイルが途中で切れています）", noRace + "haikei.ymd"}},
      {"map.ybd missing", remove("map.ybd"), "map.ybd", {noRace + "map.ybd\n"}},
      {"map.ybd a named pipe",
       pipe("map.ybd"),
       "map.ybd",
       {"map.ybd" + refused + "\n（ふつうのファイルではありません）", noRace + "map.ybd"}},
      {"map.ybd cut short",
       truncate("map.ybd", 4 + 238 * 20),
       "map.ybd",
       {"map.ybd" + refused + "\n（ファイルが途中で切れています）", noRace + "map.ybd"}},
      {"map.ybd that a race cannot finish on: its first 20 squares",
       [](WindowTest& t) {
         QByteArray b = t.Read("map.ybd").left(4 + 238 * 20);
         b[0] = 20;
         b[1] = b[2] = b[3] = 0;
         t.Write("map.ybd", b);
       },
       "map.ybd",
       {"map.ybd" + refused + "\n（この盤ではレースがゴールできません）", noRace + "map.ybd"}},
      {"title.bmp missing", remove("title.bmp"), "title.bmp", {unusable + "title.bmp"}},
      {"title.bmp not a picture", garbage("title.bmp"), "title.bmp", {unusable + "title.bmp"}},
      {"title.bmp a named pipe", pipe("title.bmp"), "title.bmp", {unusable + "title.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFolder();
    c.change(*this);
    // A refused file is reported while the loading panel is up; what could
    // not be used is told once the title is up.
    std::vector<std::string> mismatched;
    messages.onShow = [&](const std::string& text) {
      const bool refusal = text.find(refused) != std::string::npos;
      if (W("Panel6")->isVisible() != refusal) mismatched.push_back(text);
    };
    Start();
    messages.onShow = nullptr;
    EXPECT_TRUE(mismatched.empty()) << mismatched.front();
    auto loaded = [&](const char* file) { return c.notLoaded != file; };
    EXPECT_EQ(state().mapLoaded, loaded("map.ybd"));
    EXPECT_EQ(state().tilesLoaded, loaded("haikei.ymd"));
    EXPECT_EQ(state().sheetLoaded[0], loaded("sapolu.ycd"));
    EXPECT_EQ(state().sheetLoaded[1], loaded("kirande.ycd"));
    EXPECT_EQ(state().soundReady[0], loaded("effect01.wav"));
    EXPECT_EQ(state().soundReady[1], loaded("effect02.wav"));
    EXPECT_EQ(!Title()->Canvas().isNull(), loaded("title.bmp"));
    ASSERT_EQ(messages.shown.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_NE(messages.shown[i].find(c.messages[i]), std::string::npos) << messages.shown[i];
    // Whatever failed, the title screen is up.
    EXPECT_FALSE(Visible("Panel6"));
    EXPECT_TRUE(Title()->isVisible());
    if (!loaded("kirande.ycd")) {
      EXPECT_EQ(state().imageCount[1], 0);
      EXPECT_EQ(board->Player(1).sprites.Count(), 0);
      EXPECT_EQ(state().roles[1][5], -1);
      EXPECT_EQ(state().players[1].name, "");
    }
    if (!loaded("map.ybd")) {
      EXPECT_EQ(state().squareCount, 0);
    }
    if (c.notLoaded.ends_with(".ycd") || c.notLoaded.ends_with(".ybd") ||
        c.notLoaded.ends_with(".ymd")) {
      // The race cannot start: the title stays, the menu is unchanged and
      // the player is told why.
      messages.shown.clear();
      form->K2Click();
      EXPECT_TRUE(Title()->isVisible());
      EXPECT_FALSE(RacePanelsVisible());
      EXPECT_EQ(Menus(), kTitleMenus);
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_NE(messages.shown[0].find("レースを始められません。"), std::string::npos);
      EXPECT_NE(messages.shown[0].find("\n　" + c.notLoaded), std::string::npos)
          << messages.shown[0];
    }
  }
}

TEST_F(MainWindowTest, StartShowsTheRaceScreenSetUp) {
  Start();
  form->K2Click();
  EXPECT_FALSE(Title()->isVisible());
  EXPECT_TRUE(RacePanelsVisible());
  EXPECT_FALSE(Visible("Panel7"));
  EXPECT_EQ(Menus(), kRaceMenus);
  for (int i = 0; i < 2; ++i) {
    const PlayerRecord& p = state().players[std::size_t(i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(p.square, 1);
    EXPECT_EQ(p.x, 95);
    EXPECT_EQ(p.y, i == 0 ? 30 : 60);
    EXPECT_EQ(p.frame, SpriteRole::Walk);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.backDst, (Rect{95, p.y, 145, p.y + 60}));
    // The portrait shows the "ordinary" image.
    const QImage& shown = W<ImageBox>(i == 0 ? "Image2" : "Image3")->Canvas();
    const QImage* ordinary =
        board->Player(i).portraits.At(state().roles[std::size_t(i)][SpriteRole::Ordinary]);
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              ordinary->convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_EQ(state().view, (ViewWindow{0, 7, 0}));
  EXPECT_EQ(Label(1)->text(), "サポル");
  EXPECT_EQ(Label(3)->text(), "78");
  EXPECT_EQ(Label(6)->text(), "10");   // (100 / 40) x 5
  EXPECT_EQ(Label(16)->text(), "30");  // (100 / 30) x 10
  EXPECT_EQ(Label(8)->text(), "2");    // arrow row 1, shown as 2
  EXPECT_EQ(Label(18)->text(), "1");
  EXPECT_EQ(Label(10)->text(), "100");
  EXPECT_TRUE(state().log.empty());
  EXPECT_TRUE(W<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
  EXPECT_EQ(core().session.Timer1.Interval(), 300);
  // Tile 1 of the strip (square 1, "start1") is shown at the left of the board view.
  const QImage* start1 = board->Tiles().At(state().tileRoles[SquareKind::Start1]);
  ASSERT_TRUE(start1);
  const QImage view = W("PaintBox5")->grab().toImage();
  EXPECT_EQ(view.pixel(5, 5), start1->pixel(5, 5));
}

TEST_F(MainWindowTest, OpeningPlaysItsStepsThenTheCameraHandsOverToPlayerOne) {
  Start();
  form->K2Click();
  clock.Advance(299);
  EXPECT_EQ(core().opening.ScriptPos(), 0);
  clock.Advance(1);
  EXPECT_EQ(core().opening.ScriptPos(), 1);  // the first step 300 ms after the start
  EXPECT_EQ(state().players[0].quarter, 1);
  clock.Advance(200 + 200 + 1800 + 200 + 200 + 1800 + 200 + 200 + 1000 + 200 + 200 + 1000 + 1000 -
                1);
  EXPECT_EQ(core().opening.ScriptPos(), 13);
  clock.Advance(1);
  EXPECT_EQ(core().opening.ScriptPos(), 14);
  EXPECT_EQ(state().current, 0);
  for (const PlayerRecord& p : state().players) {
    EXPECT_EQ(p.square, 2);
    EXPECT_EQ(p.quarter, 0);
  }
  const auto& speech = state().speech;
  const std::vector<std::string> expected = {speech[0][4], speech[1][3], speech[0][2], speech[1][1],
                                             speech[0][0]};
  EXPECT_EQ(state().log, expected);
  QStringList shown;
  for (const std::string& line : expected) shown.append(FromUtf8(line));
  EXPECT_EQ(W<QPlainTextEdit>("Memo1")->toPlainText(), shown.join('\n'));
  // Two footsteps each, after the second and fourth quarter step.
  EXPECT_EQ(sound.played, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_FALSE(core().session.Timer1.Running());
  // UM_TURN went out; the camera is already on player 1 and arrives on its first tick.
  clock.Advance(10);
  EXPECT_EQ(core().camera.Target(), 0);
  EXPECT_EQ(core().session.Timer2.Interval(), 0);
}

TEST_F(MainWindowTest, RestartAndReturnToTitleAtAnyMoment) {
  Start();
  form->K2Click();
  clock.Advance(300 + 200 + 1800 + 100);  // in the middle of the opening
  ASSERT_FALSE(state().log.empty());
  form->K2Click();  // "やり直す"
  EXPECT_EQ(core().opening.ScriptPos(), 0);
  EXPECT_TRUE(state().log.empty());
  EXPECT_TRUE(W<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
  EXPECT_EQ(state().players[0].square, 1);
  EXPECT_EQ(state().players[0].quarter, 0);
  clock.Advance(299);
  EXPECT_EQ(core().opening.ScriptPos(), 0);
  clock.Advance(1);
  EXPECT_EQ(core().opening.ScriptPos(), 1);

  form->K3Click();  // "タイトルへ戻る"
  EXPECT_TRUE(Title()->isVisible());
  EXPECT_FALSE(RacePanelsVisible());
  EXPECT_FALSE(Visible("Panel7"));
  EXPECT_EQ(Menus(), kTitleMenus);
  clock.Advance(10000);
  EXPECT_EQ(core().opening.ScriptPos(), 1);  // every race timer stopped
  form->K2Click();
  EXPECT_EQ(core().opening.ScriptPos(), 0);
  EXPECT_EQ(state().reel.reelSrc, (Rect{0, 30, 30, 120}));
}

TEST_F(MainWindowTest, TitleAfterASetupPanelEnablesEveryCommand) {
  Start();
  form->EnableMenus(false);  // a setup panel opens
  EXPECT_EQ(Menus(), (MenuState{false, false, false, false, false, false}));
  form->EnableMenus(true);  // and closes again at the title
  EXPECT_EQ(Menus(), (MenuState{true, true, true, true, true, true}));
  form->K2Click();  // "やり直す" starts a race as "ゲームスタート" does
  EXPECT_TRUE(RacePanelsVisible());
  EXPECT_EQ(Menus(), kRaceMenus);
  form->K3Click();
  EXPECT_EQ(Menus(), kTitleMenus);
  // The version menu is never switched off.
  for (const char* always : {"K9", "K10", "K11"}) EXPECT_TRUE(W<QAction>(always)->isEnabled());
}

TEST_F(MainWindowTest, AMessagePostedBeforeARestartIsDropped) {
  Start();
  form->K2Click();
  clock.Advance(8499);
  ASSERT_EQ(core().opening.ScriptPos(), 13);
  core().opening.ScriptTick();  // the opening's last step posts UM_TURN ...
  form->K2Click();              // ... and the race is restarted before it arrives
  clock.RunPosted();
  EXPECT_EQ(core().session.Timer2.Interval(), 0);  // no camera pan in the new opening
  EXPECT_EQ(core().opening.ScriptPos(), 0);
}

TEST_F(MainWindowTest, TheReelShowsItsThreeCellsFromTheStart) {
  Start();
  // The reel picture holds the next digit and the three shown cells.
  const QImage& reel = Part<SlotPanel>("Panel7")->ReelPicture();
  const SlotReelState& r = state().reel;
  const QImage digit =
      QImage(QString(":/digit%1.png").arg(r.reel[1] + 1)).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(reel.copy(0, 60, 28, 30), digit);
  EXPECT_EQ(r.reelSrc, (Rect{0, 30, 30, 120}));
  EXPECT_EQ(W<QLabel>("Label24")->text(), "名前");
  EXPECT_EQ(W<QPushButton>("Button11")->text(), "Start");
}

TEST_F(MainWindowTest, AboutWindowShowsOnePageAtATime) {
  Start();
  about.SetPage(TForm5::kTextPage);
  about.FormShow();
  EXPECT_FALSE(about.Panel1->isVisibleTo(&about));
  EXPECT_TRUE(about.Panel3->isVisibleTo(&about));
  EXPECT_EQ(about.Memo1->toPlainText().split('\n').size(), 16);
  about.SetPage(TForm5::kVersionPage);
  about.FormShow();
  EXPECT_TRUE(about.Panel1->isVisibleTo(&about));
  EXPECT_FALSE(about.Panel3->isVisibleTo(&about));
  EXPECT_EQ(about.Image1->Canvas().size(), QSize(64, 64));
  EXPECT_EQ(about.size(), QSize(376, 277));
  about.SetPage(7);  // any other value changes nothing
  about.FormShow();
  EXPECT_TRUE(about.Panel1->isVisibleTo(&about));
}

// Every line of the text page shows whole, with no horizontal scroll bar,
// whatever Japanese font draws it: AboutTextPage.* runs again with only VL
// Gothic installed (tests/fonts/vlgothic-only.conf), wider than the font the
// text was written for.
TEST(AboutTextPage, EveryLineShowsWholeInTheInstalledJapaneseFont) {
  TForm5 about;
  about.SetPage(TForm5::kTextPage);
  about.show();
  QCoreApplication::processEvents();
  const QPlainTextEdit* memo = about.Memo1;
  ASSERT_TRUE(memo->isVisible());
  EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
  const QTextDocument* text = memo->document();
  const qreal room = memo->viewport()->width() - 2 * text->documentMargin();
  int lines = 0;
  for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
    text->documentLayout()->blockBoundingRect(block);  // laid out, seen or not
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i, ++lines)
      EXPECT_LE(layout->lineAt(i).naturalTextWidth(), room)
          << block.text().toStdString() << " in " << memo->fontInfo().family().toStdString();
  }
  EXPECT_GE(lines, 16);
}

TEST_F(MainWindowTest, AboutWindowsOkButtonShowsOnEitherPageAndClosesIt) {
  Start();
  for (int page : {TForm5::kTextPage, TForm5::kVersionPage}) {
    SCOPED_TRACE(page);
    std::vector<bool> okShown;
    // The modal window is closed from inside its own loop, as a player would.
    QTimer::singleShot(0, &about, [&] {
      okShown.push_back(about.BitBtn1->isVisible());
      if (about.BitBtn1->isVisible()) about.BitBtn1->click();
    });
    QTimer::singleShot(2000, &about, [&] { about.reject(); });  // never hang the tests
    about.ShowPage(page);
    EXPECT_EQ(okShown, (std::vector<bool>{true}));
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
  }
}

}  // namespace
}  // namespace marupeko

#include "shell/platform/qt_services.h"

namespace marupeko {
namespace {

TEST(Footsteps, TheSoundModuleTakesPlayableFilesOnlyAndLoadsWithoutMakingTheGameWait) {
  QtSound sound(QStringLiteral(SOUND_MODULE_DIR));
  EXPECT_TRUE(sound.Open(0, std::string(GAME_DATA_DIR) + "/effect01.wav"));
  EXPECT_FALSE(sound.Open(1, std::string(GAME_DATA_DIR) + "/map.ybd"));
  EXPECT_FALSE(sound.Open(1, std::string(GAME_DATA_DIR) + "/no-such.wav"));
  sound.Play(0);                       // asks for the module; silent without an audio device
  sound.Play(1);                       // nothing was opened for it
  EXPECT_FALSE(sound.ModuleLoaded());  // not loaded inside the handler that played
  QCoreApplication::processEvents();
  EXPECT_TRUE(sound.ModuleLoaded());
}

}  // namespace
}  // namespace marupeko
