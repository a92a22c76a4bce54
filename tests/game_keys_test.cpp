// SPDX-License-Identifier: GPL-3.0-or-later
// The game's keys in the window on the manual clock, given as the window
// system gives them (to the window, before any widget): F and its mark, M,
// F1's list, F10, and Return or Space, one action a press, in the pause and
// on the slot's button, wherever the focus is.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QWindow>
#include <functional>

#include "core/race/roster.h"
#include "shell/board/slot_panel.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

class GameKeysTest : public WindowTest {
 public:
  QPushButton* Button11() const { return W<QPushButton>("Button11"); }

  // `autoRepeat`: a repeat the window system marked as one. Each event is
  // 30 ms after the last by the window system's clock, unless `sameTime`.
  void Send(QEvent::Type type, int key, bool autoRepeat = false, const QString& text = {},
            bool sameTime = false) {
    QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
    if (!sameTime) eventTime_ += 30;
    e.setTimestamp(eventTime_);
    QCoreApplication::sendEvent(form->windowHandle(), &e);
  }
  std::uint64_t eventTime_ = 1000;
  void Press(int key) { Send(QEvent::KeyPress, key); }
  void Release(int key) { Send(QEvent::KeyRelease, key); }
  void Tap(int key, const QString& text = {}) {
    Send(QEvent::KeyPress, key, false, text);
    Send(QEvent::KeyRelease, key, false, text);
  }

  void StartToFirstSlot() {
    Start();
    form->K2Click();
    ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
  }
  // Plays the open slot with clicks and waits for the landing's pause.
  void PlayToPause() {
    ASSERT_TRUE(core().ClickSlotButton());
    ASSERT_TRUE(core().ClickSlotButton());
    ASSERT_TRUE(RunUntil([this] { return phase() == Phase::LandingPause; }));
  }
};

// On the title nothing shows unasked; a key that does nothing there shows
// how to begin, F and M say what they switched, and Return starts a race.
TEST_F(GameKeysTest, OnTheTitleKeysSayHowToBeginAndReturnStartsARace) {
  Start();
  QLabel* note = W<QLabel>("TitleHint");
  EXPECT_FALSE(note->isVisible()) << "the designed title is untouched";
  struct Step {
    int key;
    const char* text;  // the note shown after it, none: hidden
    Phase phase;
  };
  const std::vector<Step> steps = {
      {Qt::Key_Shift, nullptr, Phase::Idle},
      {Qt::Key_Escape, "Return か Space でゲームスタート　F1 でキーの一覧", Phase::Idle},
      {Qt::Key_F, "早送り（×4）入", Phase::Idle},
      {Qt::Key_M, "足音 切", Phase::Idle},
      {Qt::Key_F, "早送り 切", Phase::Idle},
      {Qt::Key_Return, "早送り 切", Phase::Opening},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    Tap(s.key);
    EXPECT_EQ(note->isVisible(), s.text != nullptr);
    if (s.text) {
      EXPECT_EQ(note->text().trimmed().toStdString(), s.text);
    }
    EXPECT_EQ(phase(), s.phase);
  }
  // Once a race runs, the keys are the race's again.
  Tap(Qt::Key_Escape);
  EXPECT_EQ(note->text().trimmed().toStdString(), "早送り 切");
}

TEST_F(GameKeysTest, FPlaysFourTimesFasterWithAMarkOverTheBoardAndMMutesFootsteps) {
  StartToFirstSlot();
  QWidget* mark = W("FastMark");
  EXPECT_FALSE(keys->FastPlay());
  EXPECT_FALSE(mark->isVisible());
  ASSERT_TRUE(core().ClickSlotButton());
  ASSERT_TRUE(core().ClickSlotButton());
  ASSERT_TRUE(RunUntil([this] { return phase() == Phase::Walking; }));
  QWidget* boardView = W("PaintBox5");
  const QImage view = boardView->grab().toImage();

  Press(Qt::Key_F);
  Send(QEvent::KeyPress, Qt::Key_F, true);  // a held key's repeat
  Release(Qt::Key_F);
  EXPECT_TRUE(keys->FastPlay());
  EXPECT_EQ(pace.ChosenRate(), GameKeys::kFastRate);
  EXPECT_TRUE(mark->isVisible());
  // A widget of its own at the board view's bottom right, over it; the view
  // under it is as it was.
  EXPECT_EQ(mark->parentWidget(), boardView->parentWidget());
  EXPECT_TRUE(boardView->geometry().contains(mark->geometry()));
  EXPECT_LE(boardView->geometry().right() - mark->geometry().right(), 8);
  EXPECT_LE(boardView->geometry().bottom() - mark->geometry().bottom(), 8);
  EXPECT_EQ(boardView->grab().toImage(), view);
  // It hides no signboard of any tile of the default set, wherever the view
  // stands (the tiles' rows are the view's), and no walker: player 2's stand
  // lowest, from 60 down.
  const int top = mark->geometry().top() - boardView->geometry().top();
  const int bottom = mark->geometry().bottom() - boardView->geometry().top();
  EXPECT_GE(top, 60 + board->Player(1).sprites.Height());
  const ImageList& tiles = board->Tiles();
  int signs = 0;
  for (int t = 0; t < tiles.Count(); ++t) {
    const QImage& tile = *tiles.At(t);
    int signRows = 0;  // the rows where the tile shows a signboard's face
    for (int y = 0; y < tile.height(); ++y)
      for (int x = 0; x < tile.width(); ++x)
        if (tile.pixelColor(x, y) == QColor(255, 250, 236)) {
          signRows = y + 1;
          if (y >= top && y <= bottom) ADD_FAILURE() << "tile " << t << " has a sign at row " << y;
          break;
        }
    EXPECT_LT(signRows, top) << "tile " << t;
    signs += signRows > 0;
  }
  EXPECT_GE(signs, 5) << "the default tiles' signboards were not found";

  // Footsteps: heard; after M none, to the end of the next walk; after M
  // again heard.
  std::size_t heard = sound.played.size();
  ASSERT_TRUE(RunUntil([&] { return sound.played.size() > heard; }));
  Tap(Qt::Key_M);
  EXPECT_TRUE(keys->Muted());
  heard = sound.played.size();
  ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
  PlayToPause();
  EXPECT_EQ(sound.played.size(), heard) << "a footstep sounded with the footsteps off";
  Tap(Qt::Key_M);
  EXPECT_FALSE(keys->Muted());
  ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
  PlayToPause();
  EXPECT_GT(sound.played.size(), heard);

  Tap(Qt::Key_F);
  EXPECT_FALSE(keys->FastPlay());
  EXPECT_EQ(pace.ChosenRate(), 1);
  EXPECT_FALSE(mark->isVisible());
}

TEST_F(GameKeysTest, ReturnOrSpaceEndThePauseWhereverTheFocusIsAndOnlyThen) {
  StartToFirstSlot();
  ASSERT_TRUE(core().ClickSlotButton());
  ASSERT_TRUE(core().ClickSlotButton());
  ASSERT_TRUE(RunUntil([this] { return phase() == Phase::Walking; }));
  Button11()->clearFocus();
  Tap(Qt::Key_Return);
  Tap(Qt::Key_Space);
  EXPECT_EQ(phase(), Phase::Walking) << "outside the pause the keys do not reach the board";

  struct Case {
    const char* focus;
    int key;
  };
  for (const Case c : {Case{"none", Qt::Key_Return}, Case{"button", Qt::Key_Space},
                       Case{"none", Qt::Key_Enter}, Case{"window", Qt::Key_Space}}) {
    SCOPED_TRACE(c.focus);
    ASSERT_TRUE(RunUntil([this] { return phase() == Phase::LandingPause; }));
    if (std::string(c.focus) == "button") Button11()->setFocus();
    if (std::string(c.focus) == "none" && form->focusWidget()) form->focusWidget()->clearFocus();
    if (std::string(c.focus) == "window") form->setFocus();
    const std::int64_t at = clock.NowMs();
    Tap(c.key);
    EXPECT_NE(phase(), Phase::LandingPause);
    EXPECT_EQ(clock.NowMs(), at) << "the key ended the pause, not the clock";
    ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
    ASSERT_TRUE(core().ClickSlotButton());
    ASSERT_TRUE(core().ClickSlotButton());
  }
}

// A held key acts once, whether the window system marks its repeats or
// sends them as presses without releases, and whatever gets the focus
// meanwhile; a key held through the end of a pause does not press the next
// slot's button.
TEST_F(GameKeysTest, OnePressOneAction) {
  enum Kind { Down, Repeat, UnmarkedPair, DownAgain, Up, FocusButton, FocusNone, RunToSlot };
  struct Step {
    Kind kind;
    int key = 0;
  };
  struct Case {
    const char* name;
    bool fromPause;  // starts in the landing's pause, else at a person's open slot
    std::vector<Step> steps;
    Phase expected;
  };
  const int ret = Qt::Key_Return, space = Qt::Key_Space, enter = Qt::Key_Enter;
  const std::vector<Case> cases = {
      {"a press starts the reel", false, {{Down, ret}}, Phase::ReelSpinning},
      {"marked repeats", false, {{Down, ret}, {Repeat, ret}, {Repeat, ret}}, Phase::ReelSpinning},
      {"unmarked repeats",
       false,
       {{Down, space}, {DownAgain, space}, {DownAgain, space}},
       Phase::ReelSpinning},
      {"repeats as unmarked release and press pairs",
       false,
       {{Down, ret}, {UnmarkedPair, ret}, {UnmarkedPair, ret}},
       Phase::ReelSpinning},
      {"held across focus moves",
       false,
       {{Down, enter},
        {FocusNone},
        {DownAgain, enter},
        {FocusButton},
        {DownAgain, enter},
        {Repeat, enter}},
       Phase::ReelSpinning},
      {"a fresh press stops it", false, {{Down, ret}, {Up, ret}, {Down, ret}}, Phase::ReelStopping},
      {"another key is a fresh press", false, {{Down, ret}, {Down, space}}, Phase::ReelStopping},
      {"held through the pause's end, marked",
       true,
       {{FocusNone}, {Down, space}, {RunToSlot}, {Repeat, space}, {Repeat, space}},
       Phase::SlotWaitingForPerson},
      {"held through the pause's end, unmarked",
       true,
       {{FocusButton}, {Down, ret}, {RunToSlot}, {DownAgain, ret}},
       Phase::SlotWaitingForPerson},
      {"released in the pause, pressed at the slot",
       true,
       {{Down, ret}, {Up, ret}, {RunToSlot}, {Down, ret}},
       Phase::ReelSpinning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolder();
    StartToFirstSlot();
    if (c.fromPause) PlayToPause();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Down:
          Send(QEvent::KeyPress, s.key);
          break;
        case Repeat:
          Send(QEvent::KeyRelease, s.key, true);
          Send(QEvent::KeyPress, s.key, true);
          break;
        case UnmarkedPair:  // as an X server's repeat read in two halves
          Send(QEvent::KeyRelease, s.key);
          Send(QEvent::KeyPress, s.key, false, {}, true);
          break;
        case DownAgain:
          Send(QEvent::KeyPress, s.key);
          break;
        case Up:
          Send(QEvent::KeyRelease, s.key);
          break;
        case FocusButton:
          Button11()->setFocus();
          break;
        case FocusNone:
          if (form->focusWidget()) form->focusWidget()->clearFocus();
          break;
        case RunToSlot:
          ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
          EXPECT_EQ(form->focusWidget(), Button11());
          break;
      }
    }
    EXPECT_EQ(PhaseName(phase()), std::string(PhaseName(c.expected)));
  }
}

TEST_F(GameKeysTest, F1ListsTheKeysAndF10OpensTheFirstMenuButANameEditorTypesEveryKey) {
  Start();
  Tap(Qt::Key_F1);
  auto* list = form->findChild<QDialog*>("KeysWindow");
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(list->isModal()) << "the race goes on under the list";
  QStringList shown;
  for (const QLabel* l : list->findChildren<QLabel*>()) shown << l->text();
  for (const char* text : {"F", "M", "F1", "F10", "Return / Space", "早送り（４倍）の入・切",
                           "Fast play (×4) on or off", "足音の入・切", "Footsteps on or off",
                           "着地の後の間を終える", "End the pause after a landing"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(list, &escape);
  EXPECT_FALSE(list->isVisible());
  Tap(Qt::Key_F1);
  ASSERT_TRUE(list->isVisible());
  list->findChild<QPushButton*>("KeysOk")->click();
  EXPECT_FALSE(list->isVisible());

  Tap(Qt::Key_F10);
  QMenu* fileMenu = W<QAction>("K1")->menu();
  EXPECT_EQ(form->menuBar()->activeAction(), W<QAction>("K1"));
  EXPECT_TRUE(fileMenu->isVisible());
  fileMenu->close();
  // No item of the menus has a shortcut.
  for (const QAction* a : form->findChildren<QAction*>()) EXPECT_TRUE(a->shortcut().isEmpty());

  form->K8Click();
  W<QPushButton>("Button2")->click();
  auto* editor = W<QLineEdit>("NameEdit1");
  ASSERT_EQ(form->focusWidget(), editor);
  editor->clear();
  Tap(Qt::Key_F, "f");
  Tap(Qt::Key_M, "m");
  Tap(Qt::Key_Space, " ");
  Tap(Qt::Key_F, "f");
  EXPECT_EQ(editor->text(), "fm f");
  EXPECT_FALSE(keys->FastPlay());
  EXPECT_FALSE(keys->Muted());
}

// "Computer" shows whole on the 51 x 44 button, in the IPA fonts and in VL
// Gothic.
TEST_F(GameKeysTest, TheComputersCaptionFitsTheSlotButton) {
  for (const char* family : {"IPAPGothic", "VL PGothic"}) {
    SCOPED_TRACE(family);
    FreshFolder();
    Start();
    QFont font = Button11()->font();
    font.setFamilies({QString::fromLatin1(family)});
    Button11()->setFont(font);
    ASSERT_EQ(QFontInfo(Button11()->font()).family(), family) << "the font is not installed";
    ASSERT_TRUE(SetControl(core(), 0, Control::Computer));
    form->K2Click();
    ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
    ASSERT_TRUE(core().ClickSlotButton());
    ASSERT_TRUE(core().ClickSlotButton());
    ASSERT_TRUE(RunUntil([this] { return phase() == Phase::ComputerSpinning; }));
    const QPushButton* b = Button11();
    EXPECT_EQ(b->text(), "Computer");
    EXPECT_EQ(b->size(), QSize(51, 44));
    EXPECT_EQ(b->font().pixelSize(), 12);
    QStyleOptionButton face;
    face.initFrom(b);
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &face, b);
    EXPECT_TRUE(b->rect().contains(room));
    EXPECT_LE(QFontMetricsF(b->font()).horizontalAdvance(b->text()), room.width());
  }
}

}  // namespace
}  // namespace marupeko
