// SPDX-License-Identifier: GPL-3.0-or-later
// A race in the main window on the manual clock: the slot's button by mouse
// and keyboard, dragging the slot panel, leaving a race in every state, and
// the result on the board view.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "core/race/landing.h"
#include "core/race/roster.h"
#include "shell/board/slot_panel.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

class RaceWindowTest : public WindowTest {
 public:
  bool SlotOpen() const { return Panel7()->isVisible() && Button11()->isEnabled(); }
  QWidget* Panel7() const { return W("Panel7"); }
  QPushButton* Button11() const { return W<QPushButton>("Button11"); }

  // Starts a race and plays the opening until player 1's slot is open.
  void StartToFirstSlot() {
    Start();
    form->K2Click();
    ASSERT_TRUE(RunUntil([this] { return SlotOpen(); }));
  }

  static void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  static void Click(QWidget* w) {
    const QPoint centre = w->rect().center();
    Mouse(w, QEvent::MouseButtonPress, centre);
    Mouse(w, QEvent::MouseButtonRelease, centre);
  }
  static void Key(QWidget* w, int key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(w, &release);
  }
  // Drags the panel by `part` from the part's centre by `by`.
  void Drag(QWidget* part, QPoint by) {
    const QPoint from = part->rect().center();
    Mouse(part, QEvent::MouseButtonPress, from);
    // Moves are given in the part's coordinates at the press: the part moves
    // with the panel, its global position is what counts.
    const QPoint globalFrom = part->mapToGlobal(from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(globalFrom + by), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(part, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from + by), QPointF(globalFrom + by),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(part, &release);
  }
};

TEST_F(RaceWindowTest, APersonPlaysATurnWithClicksOrWithReturnAndSpace) {
  StartToFirstSlot();
  EXPECT_EQ(Panel7()->pos(), QPoint(0, 190));
  EXPECT_EQ(W<QLabel>("Label24")->text(), "サポル");
  EXPECT_EQ(Button11()->text(), "Start");
  EXPECT_EQ(form->focusWidget(), Button11());
  Click(Button11());
  EXPECT_TRUE(core().session.SlotTimer.Running());
  EXPECT_EQ(Button11()->text(), "Start");
  Click(Button11());
  EXPECT_EQ(Button11()->text(), "Wait");
  ASSERT_TRUE(RunUntil([this] { return core().session.WaitNext.Running(); }));

  // Player 2 with the keyboard; a held key's repeats do nothing.
  ASSERT_TRUE(RunUntil([this] { return SlotOpen(); }));
  EXPECT_EQ(W<QLabel>("Label24")->text(), "キランデ");
  // The whole name shows, and the word "Player" above it.
  for (const char* label : {"Label23", "Label24"}) {
    const QLabel* l = W<QLabel>(label);
    EXPECT_GE(l->width(), l->sizeHint().width()) << label;
    EXPECT_LE(l->geometry().right(), l->parentWidget()->width()) << label;
  }
  EXPECT_EQ(Panel7()->pos(), QPoint(0, 220));
  Key(Button11(), Qt::Key_Return);
  EXPECT_TRUE(core().session.SlotTimer.Running());
  Key(Button11(), Qt::Key_Return, true);
  Key(Button11(), Qt::Key_Space, true);
  EXPECT_EQ(Button11()->text(), "Start") << "a repeat must not stop the reel";
  Key(Button11(), Qt::Key_Space);
  EXPECT_EQ(Button11()->text(), "Wait");
  EXPECT_EQ(state().reel.stopRequested, 1);
  ASSERT_TRUE(RunUntil([this] { return core().session.Timer1.Running(); }));
  EXPECT_EQ(state().current, 1);
}

TEST_F(RaceWindowTest, TheSlotPanelIsDraggedByAnyPartButTheButtonAndStaysInTheWindow) {
  StartToFirstSlot();
  Drag(W("Label24"), QPoint(150, -100));
  EXPECT_EQ(Panel7()->pos(), QPoint(150, 90));
  Drag(W("PaintBox6"), QPoint(-30, 20));
  EXPECT_EQ(Panel7()->pos(), QPoint(120, 110));
  Drag(Button11(), QPoint(50, 50));
  EXPECT_EQ(Panel7()->pos(), QPoint(120, 110)) << "the button does not drag";
  Drag(W("Image1"), QPoint(5000, 5000));
  EXPECT_EQ(Panel7()->pos(), QPoint(kClientWidth - 107, kClientHeight - 103));
  Drag(W("Panel9"), QPoint(-5000, -5000));
  EXPECT_EQ(Panel7()->pos(), QPoint(0, 0));
  Drag(Panel7(), QPoint(200, 60));
  EXPECT_EQ(Panel7()->pos(), QPoint(200, 60));

  // The next turn of player 1 finds the panel there; player 2's is its own.
  bool sawPlayerTwo = false;
  do {
    Click(Button11());
    Click(Button11());
    ASSERT_TRUE(RunUntil([this] { return core().session.WaitNext.Running(); }));
    ASSERT_TRUE(RunUntil([this] { return SlotOpen(); }));
    if (state().current == 1) {
      sawPlayerTwo = true;
      EXPECT_EQ(Panel7()->pos(), QPoint(0, 220));
    }
  } while (state().current != 0);
  EXPECT_TRUE(sawPlayerTwo);
  EXPECT_EQ(Panel7()->pos(), QPoint(200, 60));
}

TEST_F(RaceWindowTest, RestartOrTitleInEveryStateLeavesNothingRunning) {
  struct Moment {
    const char* what;
    std::function<bool()> reached;
  };
  auto session = [this]() -> Session& { return core().session; };
  auto in = [&](Phase phase) { return session().CurrentPhase() == phase; };
  const Moment moments[] = {
      {"opening", [&] { return in(Phase::Opening) && core().opening.ScriptPos() > 3; }},
      {"camera moving", [&] { return in(Phase::CameraPan); }},
      {"slot open", [&] { return in(Phase::SlotWaitingForPerson) && SlotOpen(); }},
      {"spinning", [&] { return in(Phase::ReelSpinning) && Button11()->text() == "Start"; }},
      {"stopping", [&] { return in(Phase::ReelStopping) && Button11()->text() == "Wait"; }},
      {"walking", [&] { return in(Phase::Walking) && core().walk.Kind() != 0; }},
      {"landing pause", [&] { return in(Phase::LandingPause); }},
      {"result pending", [&] { return in(Phase::ResultDelay); }},
      {"result shown", [&] { return in(Phase::Result) && state().resultShown; }},
  };
  Start();
  for (const Moment& m : moments) {
    for (bool restart : {true, false}) {
      SCOPED_TRACE(std::string(m.what) + (restart ? ", restarted" : ", to the title"));
      form->K2Click();
      ASSERT_TRUE(RunUntil([&] {
        // A person's slot is started and stopped at once when it opens.
        if (in(Phase::SlotWaitingForPerson) && std::string(m.what) != "slot open")
          Click(Button11());
        if (in(Phase::ReelSpinning) && std::string(m.what) != "spinning") Click(Button11());
        return m.reached();
      }));
      if (restart) {
        form->K2Click();
        EXPECT_FALSE(Panel7()->isVisible());
        EXPECT_FALSE(state().resultShown);
        EXPECT_FALSE(session().BoardClick);
        EXPECT_EQ(session().PendingMessages(), 0u);
        EXPECT_EQ(session().Timer1.Interval(), 300);
        for (GameTimer* t : session().Timers()) {
          if (t != &session().Timer1) {
            EXPECT_FALSE(t->Running());
          }
        }
      }
      form->K3Click();
      EXPECT_FALSE(Panel7()->isVisible());
      EXPECT_FALSE(state().resultShown);
      EXPECT_TRUE(clock.Idle());
      Click(W("PaintBox5"));
      Click(Button11());
      EXPECT_TRUE(clock.Idle());
    }
  }
}

// Pixels of `image` inside `area` that `match` accepts.
int CountPixels(const QImage& image, QRect area, const std::function<bool(QRgb)>& match) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (match(image.pixel(x, y))) ++n;
  return n;
}
bool Red(QRgb c) {
  return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool Black(QRgb c) {
  return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}

TEST_F(RaceWindowTest, TheResultIsDrawnOverTheBoardAndStaysUntilTheNextRace) {
  Start();
  for (int p = 0; p < kPlayers; ++p) SetControl(core(), p, Control::Computer);
  form->K2Click();
  ASSERT_TRUE(RunUntil([this] { return state().resultShown; }));
  const RaceResultView result = state().result;
  QWidget* view = W("PaintBox5");
  const QImage drawn = view->grab().toImage();
  // Each mark's top-left is at its point: nothing red left of or above it.
  const QRect upperLeftMark(40, 30, 47, 47);
  EXPECT_GT(CountPixels(drawn, upperLeftMark, Red), 100);
  EXPECT_GT(CountPixels(drawn, QRect(40, 90, 47, 47), Red), 100);
  EXPECT_EQ(CountPixels(drawn, QRect(0, 0, 40, 150), Red), 0);
  EXPECT_EQ(CountPixels(drawn, QRect(40, 0, 60, 30), Red), 0);
  EXPECT_GT(CountPixels(drawn, QRect(400, 30, 47, 47), Black), 100);
  EXPECT_GT(CountPixels(drawn, QRect(400, 90, 47, 47), Black), 100);
  // The portraits, cut at the bottom of the view.
  QImage portrait(100, 135, QImage::Format_RGB32);
  {
    QPainter p(&portrait);
    board->Player(0).portraits.Draw(p, 0, 0, result.portrait[0]);
  }
  EXPECT_EQ(drawn.copy(100, 40, 100, 110),
            portrait.copy(0, 0, 100, 110).convertToFormat(drawn.format()));
  {
    QPainter p(&portrait);
    board->Player(1).portraits.Draw(p, 0, 0, result.portrait[1]);
  }
  EXPECT_EQ(drawn.copy(280, 40, 100, 110),
            portrait.copy(0, 0, 100, 110).convertToFormat(drawn.format()));

  // No box behind the marks: most of each mark's square still shows the
  // board. And the marks are of a 47-pixel font: their ink is 35 to 47
  // pixels high.
  board->ClearResult();
  const QImage bare = view->grab().toImage();
  board->ShowResult(result);
  for (const QRect box : {QRect(40, 30, 47, 47), QRect(40, 90, 47, 47), QRect(400, 30, 47, 47),
                          QRect(400, 90, 47, 47)}) {
    int changed = 0, top = 150, bottom = -1;
    for (int y = box.top(); y <= std::min(box.bottom(), 149); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (drawn.pixel(x, y) != bare.pixel(x, y)) {
          ++changed;
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_GT(changed, 100) << box.x() << "," << box.y();
    EXPECT_LT(changed, box.width() * box.height() * 2 / 3) << box.x() << "," << box.y();
    if (box.y() == 30) {
      EXPECT_GE(bottom - top + 1, 35) << box.x();
      EXPECT_LE(bottom - top + 1, 47) << box.x();
    }
  }

  // Covered and uncovered, the result is still there.
  view->repaint();
  EXPECT_EQ(view->grab().toImage(), drawn);

  form->K2Click();
  EXPECT_FALSE(state().resultShown);
  EXPECT_EQ(CountPixels(view->grab().toImage(), upperLeftMark, Red), 0);
  form->K3Click();
}

}  // namespace
}  // namespace marupeko
