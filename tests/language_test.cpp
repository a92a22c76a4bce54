// SPDX-License-Identifier: GPL-3.0-or-later
// English in the game's windows: chosen by L or kept from the last run, worded
// at once, every text within the room the designed layout gives it, and a
// race played by keyboard to its result with English in the widget tree.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>
#include <map>
#include <set>

#include "core/data/square_kinds.h"
#include "core/race/roster.h"
#include "shell/platform/language.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

bool HasKana(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) return true;
  return false;
}

class LanguageTest : public WindowTest {
 public:
  void TearDown() override {
    WindowTest::TearDown();
    ChooseLanguage(Language::Japanese);  // as every other test expects
  }
  void Tap(int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::NoModifier);
      e.setTimestamp(eventTime_ += 30);
      QCoreApplication::sendEvent(form->windowHandle(), &e);
    }
  }
  // Each text the menus, panels and labels of the window give, by design name.
  std::map<QString, QString> Texts() const {
    std::map<QString, QString> texts;
    for (QObject* o : form->findChildren<QObject*>()) {
      if (o->objectName().isEmpty()) continue;
      if (auto* a = qobject_cast<QAction*>(o)) texts[o->objectName()] = a->text();
      if (auto* l = qobject_cast<QLabel*>(o)) texts[o->objectName()] = l->text();
      if (auto* b = qobject_cast<QAbstractButton*>(o)) texts[o->objectName()] = b->text();
      if (auto* g = qobject_cast<QGroupBox*>(o)) texts[o->objectName()] = g->title();
    }
    return texts;
  }
  std::uint64_t eventTime_ = 1000;
};

TEST_F(LanguageTest, LSwitchesAtOnceAndTheChoiceIsKept) {
  settings = SettingsStore::ForUser();
  Start();
  const std::map<QString, QString> japanese = Texts();
  EXPECT_EQ(W<QAction>("K2")->text(), "ゲームスタート");
  Tap(Qt::Key_L);
  EXPECT_EQ(CurrentLanguage(), Language::English);
  EXPECT_EQ(W<QLabel>("TitleHint")->text().trimmed(), "English");
  struct Shown {
    const char* name;
    const char* english;
  };
  for (const Shown& s :
       {Shown{"K1", "File"}, Shown{"K2", "Start game"}, Shown{"K8", "Players"},
        Shown{"K5", "Restart"}, Shown{"K3", "Back to title"}, Shown{"Label2", "HP"},
        Shown{"Label19", "To goal"}, Shown{"GroupBox2", "Player 2"}, Shown{"Button2", "Rename"},
        Shown{"Button1", "Load new…"}, Shown{"Label21", "Loading data"}}) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Texts()[s.name], QString::fromUtf8(s.english));
  }
  // What a screen reader hears too.
  EXPECT_EQ(W("Memo1")->accessibleName(), "Log");
  EXPECT_EQ(W("Panel1")->accessibleName(), "Player 1's status");
  EXPECT_EQ(Label(3)->accessibleName(), "HP 100");
  // Words made from the race's state follow too, next time they are made.
  form->K6Click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Label(35)->text(), "Player 1");
  W<QPushButton>("BitBtn1")->click();
  // No Japanese left in any text of the window but the players' names.
  for (const auto& [name, text] : Texts()) {
    const bool aName = name == "Label1" || name == "Label11" || name == "Label24" ||
                       name == "Label26" || name.startsWith("RadioButton");
    EXPECT_TRUE(aName || !HasKana(text)) << name.toStdString() << ": " << text.toStdString();
  }

  // Kept: the next start speaks English from the first.
  FreshFolder();
  Start();
  EXPECT_EQ(CurrentLanguage(), Language::English);
  EXPECT_EQ(W<QAction>("K2")->text(), "Start game");
  // And back: every text as it was.
  Tap(Qt::Key_L);
  EXPECT_EQ(CurrentLanguage(), Language::Japanese);
  EXPECT_EQ(W<QLabel>("TitleHint")->text().trimmed(), "日本語");
  const std::map<QString, QString> back = Texts();
  for (const auto& [name, text] : japanese) {
    if (name == "TitleHint") continue;
    EXPECT_EQ(back.at(name).toStdString(), text.toStdString()) << name.toStdString();
  }
}

// The room a text has: a button's face less its margins, a radio button's
// past its mark, a group box's top edge, and an autosized label up to the
// next widget beside it on the right (or its parent's edge).
int Room(const QWidget* w) {
  const QStyle* style = w->style();
  if (qobject_cast<const QRadioButton*>(w))
    return w->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
           style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
  if (auto* button = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton face;
    face.initFrom(button);
    return style->subElementRect(QStyle::SE_PushButtonContents, &face, button).width() - 4;
  }
  if (qobject_cast<const QGroupBox*>(w)) return w->width() - 16;
  int edge = w->parentWidget()->width();
  for (const QObject* o : w->parentWidget()->children()) {
    auto* other = qobject_cast<const QWidget*>(o);
    if (!other || other == w || other->isWindow()) continue;
    const QRect r = other->geometry();
    const bool beside = r.top() < w->geometry().bottom() && r.bottom() > w->geometry().top();
    if (beside && r.left() >= w->x() + 2 && r.left() < edge) edge = r.left();
  }
  return edge - w->x();
}

int Needs(const QWidget* w, const QString& text) {
  const QFontMetrics metrics(w->font());
  int widest = 0;
  for (const QString& line : text.split('\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

TEST_F(LanguageTest, EveryEnglishTextFitsItsRoom) {
  Start();
  ASSERT_TRUE(ChooseLanguage(Language::English));
  about.show();  // its pages are built when first shown
  about.hide();
  int measured = 0;
  for (const QWidget* top :
       {static_cast<const QWidget*>(form.get()), static_cast<const QWidget*>(&about)})
    for (const QWidget* w : top->findChildren<QWidget*>()) {
      QString text;
      if (w->property("marupekoText").isValid()) {
        if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
      } else if (w->property("marupekoTitle").isValid()) {
        if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
      }
      if (text.isEmpty() || w->objectName() == "ReplayMark" || w->objectName() == "TitleHint")
        continue;  // the marks size and place themselves whatever their words
      SCOPED_TRACE(QString("%1 \"%2\"").arg(w->objectName(), text).toStdString());
      EXPECT_FALSE(HasKana(text)) << "not translated";
      EXPECT_LE(Needs(w, text), Room(w));
      ++measured;
    }
  EXPECT_GE(measured, 30) << "the windows' texts were not found";

  // The core's lines in the log's one line, the widest value of each.
  const auto* log = W<QPlainTextEdit>("Memo1");
  const int room =
      log->width() - 2 * log->frameWidth() - 2 * int(log->document()->documentMargin());
  for (int i = 0; i < int(Word::WinMark1); ++i) {
    const QString line = QString::fromUtf8(TextWith(Word(i), "n", "-999"));
    SCOPED_TRACE(line.toStdString());
    EXPECT_LE(QFontMetrics(log->font()).horizontalAdvance(line), room);
  }
  // A result mark keeps its size in Japanese and never runs past its room.
  EXPECT_EQ(ResultMarkFont("勝", 60).pixelSize(), 47);
  for (Word mark : {Word::WinMark1, Word::LossMark1}) {
    const QString text = QString::fromUtf8(Text(mark));
    EXPECT_LE(QFontMetrics(ResultMarkFont(text, 60)).horizontalAdvance(text), 60)
        << text.toStdString();
  }
}

TEST_F(LanguageTest, AnEnglishRacePlayedByKeyboardToItsResult) {
  Start();
  ASSERT_TRUE(ChooseLanguage(Language::English));
  SetControl(core(), 1, Control::Computer);
  Tap(Qt::Key_Return);  // on the title: a race
  auto* log = W<QPlainTextEdit>("Memo1");
  std::set<QString> heard;
  const auto waiting = [this] {
    return phase() == Phase::SlotWaitingForPerson || phase() == Phase::LandingPause ||
           phase() == Phase::Result;
  };
  for (int press = 0; press < 500 && phase() != Phase::Result; ++press) {
    ASSERT_TRUE(RunUntil(waiting));
    for (const QString& line : log->toPlainText().split('\n')) heard.insert(line);
    if (phase() == Phase::Result) break;
    const bool slot = phase() == Phase::SlotWaitingForPerson;
    Tap(Qt::Key_Return);  // the reel starts, or the pause ends
    if (slot) {
      ASSERT_EQ(phase(), Phase::ReelSpinning);
      Tap(Qt::Key_Return);  // and stops
    }
  }
  ASSERT_EQ(phase(), Phase::Result);
  EXPECT_TRUE(heard.contains("   The end"));
  // The characters speak their English lines; Japanese is left only where
  // the board has it, in the squares' texts.
  EXPECT_TRUE(heard.contains("Right, today I'm first over the line, peep!"));
  EXPECT_TRUE(heard.contains("Hmph, can you even run with that round body?"));
  std::set<QString> data;
  for (const Square& square : state().squares) data.insert(FromUtf8(square.text));
  for (const QString& line : heard)
    EXPECT_TRUE(!HasKana(line) || data.contains(line)) << line.toStdString();
  const std::set<std::string> marks = {state().result.left[0].text, state().result.right[0].text};
  EXPECT_EQ(marks, (std::set<std::string>{"WIN", "LOSE"}));
  for (int caption : {2, 4, 5, 7, 9}) EXPECT_FALSE(HasKana(Label(caption)->text())) << caption;
}

}  // namespace
}  // namespace marupeko
