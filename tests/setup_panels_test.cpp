// SPDX-License-Identifier: GPL-3.0-or-later
// The player setup panel and the character registration panel, opened from
// the title through the menu, on the manual clock.
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>

#include "character_fixture.h"
#include "core/data/file_io.h"
#include "ok.h"
#include "shell/dialogs/player_setup.h"
#include "shell/dialogs/registration.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

class SetupPanelsTest : public WindowTest {
 public:
  // K2, K3, K4, K5, K8 and Close1: the commands a panel switches off.
  std::vector<bool> SwitchedMenus() const {
    std::vector<bool> on;
    for (const char* name : {"K2", "K3", "K4", "K5", "K8", "Close1"})
      on.push_back(W<QAction>(name)->isEnabled());
    return on;
  }
  // A menu command as the player chooses it: it runs once the menu closed.
  void Choose(const char* action) {
    W<QAction>(action)->trigger();
    QCoreApplication::processEvents();
  }
  void Click(const char* button) { W<QPushButton>(button)->click(); }
  bool Visible(const char* name) const { return W(name)->isVisible(); }
  QString Text(const char* name) const {
    if (auto* radio = qobject_cast<QRadioButton*>(W(name))) return radio->text();
    return W<QLabel>(name)->text();
  }
  static void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
  }
  // A key pressed and let go as the window system sends it: to the window,
  // which hands it to whatever has the keyboard.
  void Type(int key, const QString& text = {}) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::NoModifier, text);
      QCoreApplication::sendEvent(form->windowHandle(), &e);
    }
  }
  QPushButton* SlotButton() const { return W<QPushButton>("Button11"); }
  // The slot opened for `player` (1 or 2).
  bool SlotOpenFor(int player) {
    return Visible("Panel7") && state().slotPlayer == player - 1 &&
           (SlotButton()->isEnabled() || SlotButton()->text() == "Computer");
  }
  QPoint PanelAt(QSize panel, int heightDivisor) const {
    const QSize outer = form->OuterSize();
    return {(outer.width() - panel.width()) / 2, (outer.height() - panel.height()) / heightDivisor};
  }

  QTemporaryDir elsewhere_;  // character files outside the data folder
};

const std::vector<bool> kAllOff(6, false), kAllOn(6, true);

TEST_F(SetupPanelsTest, PlayerSetupOpensWithEachSidesControllerAndKeepsTheChoiceOnOk) {
  Start();
  Choose("K8");
  ASSERT_TRUE(Visible("Panel12"));
  EXPECT_EQ(W("Panel12")->pos(), PanelAt({265, 209}, 3));
  EXPECT_EQ(SwitchedMenus(), kAllOff);
  EXPECT_EQ(Text("RadioButton2"), "サポル");
  EXPECT_EQ(Text("RadioButton4"), "キランデ");
  EXPECT_TRUE(W<QRadioButton>("RadioButton2")->isChecked());
  EXPECT_TRUE(W<QRadioButton>("RadioButton4")->isChecked());
  EXPECT_FALSE(Visible("NameEdit1") || Visible("NameEdit2"));

  W<QRadioButton>("RadioButton3")->click();                // player 2: the computer
  EXPECT_EQ(state().players[1].control, Control::Person);  // only "OK" stores it
  Click("Button4");
  EXPECT_FALSE(Visible("Panel12"));
  EXPECT_EQ(SwitchedMenus(), kAllOn);
  EXPECT_EQ(state().players[0].control, Control::Person);
  EXPECT_EQ(state().players[1].control, Control::Computer);

  // It survives a restart, and player 2's slot is the computer's.
  form->K2Click();
  form->K2Click();
  ASSERT_TRUE(RunUntil([this] { return SlotOpenFor(1); }));
  EXPECT_EQ(SlotButton()->text(), "Start");
  SlotButton()->click();
  SlotButton()->click();
  ASSERT_TRUE(RunUntil([this] { return SlotOpenFor(2); }));
  EXPECT_EQ(SlotButton()->text(), "Computer");
  EXPECT_FALSE(SlotButton()->isEnabled());
  form->K3Click();
  EXPECT_EQ(state().players[1].control, Control::Computer);
  Choose("K8");
  EXPECT_TRUE(W<QRadioButton>("RadioButton3")->isChecked());
  W<QRadioButton>("RadioButton4")->click();
  Click("Button4");
  EXPECT_EQ(state().players[1].control, Control::Person);
}

TEST_F(SetupPanelsTest, ARenameEndsWithEnterWhichIsNeverTyped) {
  struct Case {
    const char* what;
    int player;  // 0 or 1
    std::function<void(QWidget*)> type;
    int enterKey;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"a new name, Enter", 1, [](QWidget* e) { Key(e, Qt::Key_unknown, "ぴよ丸"); },
       Qt::Key_Return, "ぴよ丸"},
      {"the keypad's Enter, appended", 0,
       [](QWidget* e) {
         Key(e, Qt::Key_End);
         Key(e, Qt::Key_unknown, "&2");
       },
       Qt::Key_Enter, "サポル&2"},
      // Held to the 29 bytes of a character file's name, cut between
      // characters: typed one by one, or pasted at once.
      {"typed past the limit", 1,
       [](QWidget* e) {
         for (int i = 0; i < 40; ++i) Key(e, Qt::Key_X, "x");
       },
       Qt::Key_Return, std::string(29, 'x')},
      {"a long text at once", 1,
       [](QWidget* e) { Key(e, Qt::Key_unknown, QString(20, QChar(0x3042))); }, Qt::Key_Return,
       QString(14, QChar(0x3042)).toStdString()},
      {"half-width katakana count one byte", 1,
       [](QWidget* e) { Key(e, Qt::Key_unknown, QString(30, QChar(0xFF71))); }, Qt::Key_Return,
       QString(29, QChar(0xFF71)).toStdString()},
      {"an empty name", 1, [](QWidget* e) { Key(e, Qt::Key_Backspace); }, Qt::Key_Return, ""},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose("K8");
    const char* rename = c.player == 0 ? "Button2" : "Button3";
    const char* editorName = c.player == 0 ? "NameEdit1" : "NameEdit2";
    const std::string before = state().templates[std::size_t(c.player)].name;
    Click(rename);
    auto* editor = W<QLineEdit>(editorName);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text().toStdString(), before);
    EXPECT_EQ(editor->selectedText(), editor->text());  // typing replaces the old name
    for (const char* off : {"Button2", "Button3", "Button4"})
      EXPECT_FALSE(W(off)->isEnabled()) << off;
    EXPECT_TRUE(W("RadioButton1")->isEnabled());  // the choice stays open meanwhile
    c.type(editor);
    EXPECT_EQ(state().templates[std::size_t(c.player)].name, before);  // not before Enter
    Key(editor, c.enterKey, "\r");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->text().contains('\r') || editor->text().contains('\n'));
    EXPECT_EQ(state().templates[std::size_t(c.player)].name, c.name);
    EXPECT_EQ(state().players[std::size_t(c.player)].name, c.name);
    const QString caption =
        W<QRadioButton>(c.player == 0 ? "RadioButton2" : "RadioButton4")->text();
    EXPECT_EQ(caption.toStdString(),
              QString::fromStdString(c.name).replace("&", "&&").toStdString());
    for (const char* on : {"Button2", "Button3", "Button4"}) EXPECT_TRUE(W(on)->isEnabled()) << on;
    EXPECT_TRUE(Visible("Panel12"));  // Enter does not close the panel
    Click("Button4");
  }
  // Focusing the editor in any way selects its whole text.
  auto* editor = W<QLineEdit>("NameEdit1");
  editor->setText("まるぺこ");
  editor->deselect();
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(editor, &focus);
  EXPECT_EQ(editor->selectedText(), "まるぺこ");

  // The next race shows the new names on the status panels and the slot.
  form->K2Click();
  EXPECT_EQ(Label(1)->text(), "サポル&2");
  EXPECT_EQ(Label(11)->text(), "");
  ASSERT_TRUE(RunUntil([this] { return SlotOpenFor(1); }));
  EXPECT_EQ(W<QLabel>("Label24")->text(), "サポル&2");
  EXPECT_TRUE(messages.shown.empty());
}

// Each panel by keyboard alone: a first focus that draws no frame until a key
// moves it, Return on a focused button presses it, Tab follows the layout, and
// the focus comes back where it was after the name editor and the chooser.
TEST_F(SetupPanelsTest, EachPanelAnswersTheKeysAPlayerTries) {
  const std::string piyo = elsewhere_.filePath("piyo.ycd").toStdString();
  ASSERT_TRUE(
      Ok(WriteWholeFile(piyo, WriteCharacter("ぴよ", StandardImageOrder(), FixtureSheet({"一"})))));
  struct Case {
    const char* what;
    const char* open;  // the menu command
    // Keys as typed: "Tab", "Return", or text for the focused editor.
    std::vector<std::string> keys;
    std::vector<std::string> focusAfterEach;  // the focused widget's name, "" none
    bool openAtEnd;
    std::string seen;  // what changed, as Seen() tells it
  };
  const std::vector<Case> cases = {
      {"setup: Return on the first focus closes it as it was",
       "K8",
       {"Return"},
       {""},
       false,
       "サポル person | キランデ person"},
      {"setup: Tab goes round the sides in the layout's order",
       "K8",
       {"Tab", "Tab", "Tab", "Tab", "Tab"},
       {"RadioButton2", "Button2", "RadioButton4", "Button3", "Button4"},
       true,
       "サポル person | キランデ person"},
      {"setup: a rename by keyboard comes back to its button",
       "K8",
       {"Tab", "Tab", "Return", "ぴよ丸", "Return", "Return", "Return"},
       {"RadioButton2", "Button2", "NameEdit1", "NameEdit1", "Button2", "NameEdit1", "Button2"},
       true,
       "ぴよ丸 person | キランデ person"},
      {"registration: Return on the first focus closes it",
       "K6",
       {"Return"},
       {""},
       false,
       "サポル person | キランデ person"},
      {"registration: Tab to the loader, Return reads a file",
       "K6",
       {"Tab", "Return"},
       {"Button1", "Button1"},
       true,
       "ぴよ person | キランデ person"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFolder();
    QFile::remove(QString::fromStdString(settings.File()));  // each case from nothing kept
    Start();
    files.answers = {piyo};
    Choose(c.open);
    const QWidget* panel = W(c.open == std::string("K8") ? "Panel12" : "Panel11");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(form->testAttribute(Qt::WA_KeyboardFocusChange)) << "a focus frame drawn";
    for (std::size_t k = 0; k < c.keys.size(); ++k) {
      const std::string& key = c.keys[k];
      if (key == "Tab")
        Type(Qt::Key_Tab);
      else if (key == "Return")
        Type(Qt::Key_Return, "\r");
      else
        Type(Qt::Key_unknown, QString::fromStdString(key));
      const QWidget* focus = QApplication::focusWidget();
      const bool inPanel = focus && panel->isVisible() && panel->isAncestorOf(focus);
      EXPECT_EQ(inPanel ? focus->objectName().toStdString() : "", c.focusAfterEach[k])
          << "after key " << k + 1 << " (" << key << ")";
    }
    EXPECT_EQ(panel->isVisible(), c.openAtEnd);
    std::string seen;
    for (std::size_t i = 0; i < 2; ++i)
      seen += (i ? " | " : "") + state().templates[i].name + " " +
              (state().players[i].control == Control::Computer ? "computer" : "person");
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(SetupPanelsTest, RegistrationPanelShowsThePlayersCharacterValues) {
  Start();
  Choose("K6");
  ASSERT_TRUE(Visible("Panel11"));
  EXPECT_EQ(W("Panel11")->pos(), PanelAt({169, 161}, 3));
  EXPECT_EQ(SwitchedMenus(), kAllOff);
  RegistrationPanel* registration = Part<RegistrationPanel>("Panel11");
  EXPECT_EQ(registration->Target(), 1);
  EXPECT_EQ(Text("Label35"), "プレイヤー1");  // an ASCII digit
  EXPECT_EQ(Text("Label26"), "サポル");
  const PlayerRecord& t = state().templates[0];
  EXPECT_EQ(Text("Label28").toInt(), t.stamina);
  EXPECT_EQ(Text("Label30").toInt(), t.arrowRow);  // as stored, one below the status panel's
  EXPECT_EQ(t.arrowRow, 1);
  EXPECT_EQ(Text("Label32").toInt(), t.spinInterval);
  EXPECT_EQ(Text("Label34").toInt(), t.spinStep);
  Click("BitBtn1");
  EXPECT_FALSE(Visible("Panel11"));
  EXPECT_EQ(SwitchedMenus(), kAllOn);

  Choose("K7");
  EXPECT_EQ(W("Panel11")->pos(), PanelAt({169, 161}, 2));
  EXPECT_EQ(registration->Target(), 2);
  EXPECT_EQ(Text("Label35"), "プレイヤー2");
  EXPECT_EQ(Text("Label26"), "キランデ");
  registration->FillRegistrationPanel(3);  // the title only
  EXPECT_EQ(Text("Label35"), "プレイヤー3");
  EXPECT_EQ(Text("Label26"), "キランデ");
  // Cancelling the chooser leaves everything as it was.
  files.onAsk = [this] {
    EXPECT_TRUE(Visible("Panel6"));
    EXPECT_TRUE(Visible("Panel11"));
  };
  Click("Button1");
  EXPECT_EQ(files.asked.size(), 1u);
  EXPECT_FALSE(Visible("Panel6"));
  EXPECT_TRUE(Visible("Panel11"));
  EXPECT_EQ(state().templates[1].name, "キランデ");
  EXPECT_EQ(SwitchedMenus(), kAllOff);
  EXPECT_TRUE(messages.shown.empty());
}

// A character for player 2 from outside the start-up folder, with the same
// bare name as the default one in it and its images in another order.
TEST_F(SetupPanelsTest, ARegisteredCharacterShowsEveryImageInItsOwnRole) {
  QTemporaryDir elsewhere;
  const std::string path = elsewhere.filePath("kirande.ycd").toStdString();
  ASSERT_TRUE(Ok(WriteWholeFile(
      path, WriteCharacter("ぴよ", ReversedImageOrder(), FixtureSheet({"一", "二", "三"})))));
  Start();
  const std::string startDir = QDir::currentPath().toStdString();
  Choose("K7");
  files.answers = {path};
  files.onAsk = [this] { EXPECT_TRUE(Visible("Panel6")); };
  Click("Button1");
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_EQ(files.asked[0].folder, startDir);
  EXPECT_EQ(files.asked[0].previous, "");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(QDir::currentPath().toStdString(), startDir);
  EXPECT_TRUE(Visible("Panel11"));
  EXPECT_FALSE(Visible("Panel6"));
  EXPECT_EQ(W<ProgressBar>("ProgressBar1")->Position(), 3);
  EXPECT_EQ(Text("Label26"), "ぴよ");
  EXPECT_EQ(Text("Label28"), "33");
  EXPECT_EQ(Text("Label30"), "1");
  EXPECT_EQ(Text("Label32"), "25");
  EXPECT_EQ(Text("Label34"), "6");
  EXPECT_EQ(state().speech[1][2], "三");
  EXPECT_EQ(state().speech[1][3], "");  // nothing of the last character's lines
  EXPECT_EQ(state().templates[0].name, "サポル");

  // Every role shows the image of its own name.
  const PlayerWidgets& p2 = board->Player(1);
  ASSERT_EQ(p2.sprites.Count(), 10);
  ASSERT_EQ(p2.portraits.Count(), 5);
  for (const auto& [role, name] : RoleImageNames()) {
    SCOPED_TRACE(name);
    const ImageList& list = IsExpression(name) ? p2.portraits : p2.sprites;
    const QImage* image = list.At(state().roles[1][std::size_t(role)]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(20, 20), 0xFF000000u | ColourOf(name));
  }

  // The next race: the new name, portrait and standing sprite.
  Click("BitBtn1");
  form->K2Click();
  EXPECT_EQ(Label(11)->text(), "ぴよ");
  EXPECT_EQ(Label(13)->text(), "33");
  EXPECT_EQ(W<ImageBox>("Image3")->Canvas().pixel(50, 60), 0xFF000000u | ColourOf("ordinary"));
  const PlayerRecord& walker = state().players[1];
  // The board view shows the strip from tile 1 at the race's start.
  EXPECT_EQ(W("PaintBox5")->grab().toImage().pixel(walker.x + 25 - kSquarePixels, walker.y + 50),
            0xFF000000u | ColourOf("walk02"));
  form->K3Click();

  // The chooser offers the last choice again.
  Choose("K7");
  Click("Button1");
  ASSERT_EQ(files.asked.size(), 2u);
  EXPECT_EQ(files.asked[1].previous, path);
}

TEST_F(SetupPanelsTest, AFileThatCannotBeUsedLeavesTheCharacterWhole) {
  QTemporaryDir elsewhere;
  auto fixture = [&](const char* name, const CharacterSheet& sheet,
                     const std::function<void(Bytes&)>& damage) {
    Bytes bytes = WriteCharacter("だめ", StandardImageOrder(), sheet);
    damage(bytes);
    const std::string path = elsewhere.filePath(name).toStdString();
    EXPECT_TRUE(Ok(WriteWholeFile(path, bytes)));
    return path;
  };
  const auto keep = [](Bytes&) {};
  CharacterSheet unplayable = FixtureSheet({"一"});
  unplayable.spinStep = 0;
  struct Case {
    std::string path;
    std::string message;  // the start of it
  };
  const std::vector<Case> cases = {
      {elsewhere.filePath("nothere.ycd").toStdString(),
       "nothere.ycdを開けませんでした。\nファイルがありません。"},
      {elsewhere.path().toStdString(),
       QFileInfo(elsewhere.path()).fileName().toStdString() +
           "はこのゲームには使えないデータです｡\n（ふつうのファイルではありません）"},
      {fixture("header.ycd", FixtureSheet({}), [](Bytes& b) { b[8] = 2; }),
       "header.ycdはこのゲームには使えないデータです｡\nキャラクターファイルではありません。"},
      {fixture("short.ycd", FixtureSheet({}), [](Bytes& b) { b.resize(5000); }),
       "short.ycdはこのゲームには使えないデータです｡\n（ファイルが途中で切れています）"},
      {fixture("values.ycd", unplayable, keep),
       "values."
       "ycdはこのゲームには使えないデータです｡\n（キャラクターのスロットの設定が使えない値です）"},
  };
  Start();
  auto character = [this] {
    const RaceState& s = state();
    const PlayerRecord& t = s.templates[0];
    std::string all = t.name + "|" + std::to_string(t.stamina) + "|" + std::to_string(t.arrowRow) +
                      "|" + std::to_string(t.spinInterval) + "|" + std::to_string(t.spinStep) +
                      "|" + std::to_string(t.stepSound) + "|" + s.players[0].name + "|" +
                      std::to_string(s.imageCount[0]) + "|";
    for (const auto& line : s.speech[0]) all += line + "|";
    for (const auto& name : s.imageNames[0]) all += name + ",";
    for (auto role : s.roles[0]) all += std::to_string(role) + ",";
    all += std::to_string(board->Player(0).sprites.Count()) +
           std::to_string(board->Player(0).portraits.Count());
    return all;
  };
  const std::string before = character();
  const QRgb ordinary =
      board->Player(0).portraits.At(state().roles[0][SpriteRole::Ordinary])->pixel(50, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    messages.shown.clear();
    Choose("K6");
    files.answers = {c.path};
    // The player reads the message over the panel, with the old values again.
    messages.onShow = [this](const std::string&) {
      EXPECT_TRUE(Visible("Panel11"));
      EXPECT_FALSE(Visible("Panel6"));
      EXPECT_EQ(Text("Label26"), "サポル");
    };
    Click("Button1");
    messages.onShow = nullptr;
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].rfind(c.message, 0), 0u) << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("キャラクターは今のままです。"), std::string::npos);
    EXPECT_EQ(character(), before);
    EXPECT_TRUE(state().sheetLoaded[0]);
    Click("BitBtn1");
  }
  // The race still starts, with the old character whole.
  form->K2Click();
  EXPECT_TRUE(Visible("Panel1"));
  EXPECT_EQ(Label(1)->text(), "サポル");
  EXPECT_EQ(W<ImageBox>("Image2")->Canvas().pixel(50, 60), ordinary);
}

TEST_F(SetupPanelsTest, ACharacterMissingAtStartUpCanBeRegisteredAndTheRaceStarts) {
  Remove("sapolu.ycd");
  QTemporaryDir elsewhere;
  const std::string path = elsewhere.filePath("piyo.ycd").toStdString();
  ASSERT_TRUE(
      Ok(WriteWholeFile(path, WriteCharacter("ぴよ", ReversedImageOrder(), FixtureSheet({"一"})))));
  Start();
  ASSERT_EQ(messages.shown.size(), 1u);  // sapolu.ycd is named after loading
  messages.shown.clear();
  form->K2Click();
  EXPECT_FALSE(Visible("Panel1"));  // no race without player 1's character, and why
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find("sapolu.ycd"), std::string::npos) << messages.shown[0];
  messages.shown.clear();
  Choose("K6");
  EXPECT_EQ(Text("Label26"), "");
  files.answers = {path};
  Click("Button1");
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(state().sheetLoaded[0]);
  EXPECT_EQ(W<ProgressBar>("ProgressBar1")->Position(), 2);
  Click("BitBtn1");
  form->K2Click();
  EXPECT_TRUE(Visible("Panel1"));
  EXPECT_EQ(Label(1)->text(), "ぴよ");
  EXPECT_EQ(W<ImageBox>("Image2")->Canvas().pixel(50, 60), 0xFF000000u | ColourOf("ordinary"));
}

// A file larger than any data file is refused before it is read: the
// player is told why in the game's words, not the maker's.
TEST(RegistrationMessage, NamesTheFileAndTheReasonInJapanese) {
  CharacterLoad tooLarge;
  tooLarge.status = LoadStatus::Refused;
  tooLarge.fault = Fault::TooLarge;
  tooLarge.problem = "the file is larger than any data file of the game can be";
  EXPECT_EQ(RegistrationFailureMessage("b.ycd", tooLarge),
            "b.ycdはこのゲームには使えないデータです｡\n（" + FaultReason(Fault::TooLarge) +
                "）\n\nキャラクターは今のままです。");
}

}  // namespace
}  // namespace marupeko
