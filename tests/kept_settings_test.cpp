// SPDX-License-Identifier: GPL-3.0-or-later
// The player's set-up kept between runs: set in one window, found again in
// the next one built on the same settings folder; kept files that cannot be
// used, damaged settings, and a store that is off (--fresh).
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <random>

#include <sys/stat.h>

#include "character_fixture.h"
#include "core/data/file_io.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

class KeptSettingsTest : public WindowTest {
 public:
  void Choose(const char* action) {
    W<QAction>(action)->trigger();
    QCoreApplication::processEvents();
  }
  void Click(const char* button) { W<QPushButton>(button)->click(); }

  // Through the panels, as the player does it.
  void RenameAs(int player, const QString& name) {
    Choose("K8");
    Click(player == 1 ? "Button2" : "Button3");
    auto* editor = W<QLineEdit>(player == 1 ? "NameEdit1" : "NameEdit2");
    editor->setText(name);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(editor, &enter);
    Click("Button4");
  }
  void GiveToComputer(int player) {
    Choose("K8");
    W<QRadioButton>(player == 1 ? "RadioButton1" : "RadioButton3")->click();
    Click("Button4");
  }
  void Register(int player, const std::string& path) {
    Choose(player == 1 ? "K6" : "K7");
    files.answers = {path};
    Click("Button1");
    Click("BitBtn1");
  }

  // Everything that is kept, as the window holds it: fast play, mute, and
  // each side's name, controller and character (told by its stamina).
  std::string Seen() {
    std::string seen = std::string(keys->FastPlay() ? "fast" : "normal") +
                       (pace.ChosenRate() == GameKeys::kFastRate ? "x4" : "x1") +
                       (W("FastMark")->isHidden() ? "" : " marked") +
                       (keys->Muted() ? " muted" : " sound");
    for (std::size_t i = 0; i < 2; ++i) {
      const RaceState& s = state();
      seen += " | " + s.templates[i].name + "/" + s.players[i].name + " " +
              (s.players[i].control == Control::Computer ? "computer" : "person") + " " +
              std::to_string(s.templates[i].stamina) + " " +
              std::to_string(board->Player(int(i)).sprites.Count());
    }
    return seen;
  }

  // The player's settings file, wherever `settings` points.
  static QString SettingsFile() { return QString::fromStdString(SettingsStore::ForUser().File()); }
  static bool SettingsFileExists() { return QFileInfo::exists(SettingsFile()); }
  static QByteArray SettingsBytes() {
    QFile f(SettingsFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteSettings(const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(SettingsFile()).path()));
    ASSERT_TRUE(Ok(WriteFile(SettingsFile(), AsBytes(bytes))));
  }

  // Starts a new window on the same data and settings folders, with what
  // it wrote on standard error.
  std::string Restart() {
    CloseWindow();
    messages.shown.clear();
    testing::internal::CaptureStderr();
    Start();
    return testing::internal::GetCapturedStderr();
  }
  // The lines about the settings file in `err`.
  static std::vector<std::string> SettingsLines(const std::string& err) {
    std::vector<std::string> lines;
    for (const QString& line : QString::fromStdString(err).split('\n'))
      if (line.contains(SettingsFile())) lines.push_back(line.toStdString());
    return lines;
  }

  // A character file outside the data folder, named `name` in its header.
  std::string Character(const char* file, const char* name) {
    const std::string path = elsewhere_.filePath(file).toStdString();
    EXPECT_TRUE(
        Ok(WriteWholeFile(path, WriteCharacter(name, StandardImageOrder(), FixtureSheet({"一"})))));
    return path;
  }

 private:
  QTemporaryDir elsewhere_;
};

TEST_F(KeptSettingsTest, WhatThePlayerSetComesBackInTheNextWindow) {
  Start();
  const std::string first = Seen();
  EXPECT_EQ(first.substr(0, 17), "normalx1 sound | ");
  const std::string piyo = Character("piyo.ycd", "ぴよ"), maru = Character("maru.ycd", "まる");

  // Player 1 renamed, then registered: the registration names it again.
  // Player 2 registered, then renamed, and given to the computer.
  RenameAs(1, "先の名前");
  Register(1, maru);
  Register(2, piyo);
  RenameAs(2, "ぴよ&2, \"二\"");
  GiveToComputer(2);
  keys->SetFastPlay(true);
  keys->SetMuted(true);
  const std::string set = Seen();
  EXPECT_EQ(set,
            "fastx4 marked muted | まる/まる person 33 10 | ぴよ&2, \"二\"/ぴよ&2, \"二\" computer "
            "33 10");
  EXPECT_TRUE(SettingsFileExists());
  EXPECT_EQ(SettingsFile(),
            QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("marupeko/marupeko.conf"));

  const std::string err = Restart();
  EXPECT_EQ(Seen(), set);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(SettingsLines(err).empty()) << err;
  // The registered character whole: its lines and its pictures.
  EXPECT_EQ(state().speech[1][0], "一");
  EXPECT_EQ(board->Player(1).portraits.At(state().roles[1][SpriteRole::Ordinary])->pixel(50, 60),
            0xFF000000u | ColourOf("ordinary"));
  // Starting changed nothing in the file.
  const QByteArray bytes = SettingsBytes();
  Restart();
  EXPECT_EQ(SettingsBytes(), bytes);

  // Set back: player 2 a person, fast play and mute off.
  Choose("K8");
  W<QRadioButton>("RadioButton4")->click();
  Click("Button4");
  keys->SetFastPlay(false);
  keys->SetMuted(false);
  Restart();
  EXPECT_EQ(Seen(),
            "normalx1 sound | まる/まる person 33 10 | ぴよ&2, \"二\"/ぴよ&2, \"二\" person 33 10");

  // Deleting the file forgets everything.
  ASSERT_TRUE(QFile::remove(SettingsFile()));
  Restart();
  EXPECT_EQ(Seen(), first);
  EXPECT_FALSE(SettingsFileExists());  // nothing changed, nothing written
}

TEST_F(KeptSettingsTest, AKeptFileThatCannotBeUsedIsNamedAtStartAndForgotten) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> spoil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"not a character",
       [](const std::string& p) {
         Bytes bytes = ReadWholeFile(p).bytes;
         bytes[8] = 2;
         ASSERT_TRUE(Ok(WriteWholeFile(p, bytes)));
       },
       "キャラクターファイルではありません"},
      {"cut short",
       [](const std::string& p) {
         Bytes bytes = ReadWholeFile(p).bytes;
         bytes.resize(5000);
         ASSERT_TRUE(Ok(WriteWholeFile(p, bytes)));
       },
       "ファイルが途中で切れています"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFolder();
    ASSERT_TRUE(!SettingsFileExists() || QFile::remove(SettingsFile()));
    Start();
    const int defaultStamina = state().templates[1].stamina;
    const std::string defaultLine = state().speech[1][0];
    const std::string path = Character("gone.ycd", "ぴよ");
    Register(2, path);
    RenameAs(2, "ぴよ2");
    GiveToComputer(2);
    c.spoil(path);

    Restart();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0],
              "前に登録したキャラクターのファイルが使えないので、登録を外しました。\n"
              "　プレイヤー２：" +
                  path + "（" + c.reason + "）\nそのプレイヤーは元のキャラクターのままです。");
    // The default character stays, under the name and controller kept.
    EXPECT_EQ(state().templates[1].stamina, defaultStamina);
    EXPECT_EQ(state().speech[1][0], defaultLine);
    EXPECT_EQ(board->Player(1).sprites.Count(), 10);
    EXPECT_EQ(state().templates[1].name, "ぴよ2");
    EXPECT_EQ(state().players[1].control, Control::Computer);
    EXPECT_FALSE(SettingsBytes().contains("character")) << SettingsBytes().toStdString();

    // Forgotten: the next start says nothing.
    Restart();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(state().templates[1].name, "ぴよ2");
    CloseWindow();
  }
}

// A kept file that is not there (a stick not plugged in) is skipped for that
// start and named, and stays kept: used again when it is back, forgotten at
// the third start in a row without it.
TEST_F(KeptSettingsTest, AMissingKeptFileIsSkippedUntilItIsBackOrThreeStartsPass) {
  Start();
  const int defaultStamina = state().templates[1].stamina;
  const std::string path = Character("stick.ycd", "ぴよ");
  const QString away = QString::fromStdString(path) + ".away";
  Register(2, path);
  RenameAs(2, "ぴよ2");
  const int ownStamina = state().templates[1].stamina;
  ASSERT_NE(ownStamina, defaultStamina);
  const std::string skipped =
      "前に登録したキャラクターのファイルが見つからないので、今回は元のキャラクターで遊びます。\n"
      "　プレイヤー２：" +
      path + "\n登録はそのままです。ファイルが戻れば、次の起動から使います。";
  const std::string forgotten =
      "前に登録したキャラクターのファイルが使えないので、登録を外しました。\n"
      "　プレイヤー２：" +
      path + "（ファイルがありません）\nそのプレイヤーは元のキャラクターのままです。";
  struct Step {
    bool there;
    std::string message;  // none: nothing shown
    int stamina;
    const char* missed;  // the value kept, or none
    bool kept;
  };
  const std::vector<Step> steps = {
      {false, skipped, defaultStamina, "missedStarts=1", true},
      {false, skipped, defaultStamina, "missedStarts=2", true},
      {true, "", ownStamina, nullptr, true},  // back: used, and the count starts again
      {false, skipped, defaultStamina, "missedStarts=1", true},
      {false, skipped, defaultStamina, "missedStarts=2", true},
      {false, forgotten, defaultStamina, nullptr, false},
      {true, "", defaultStamina, nullptr, false},  // forgotten stays forgotten
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("start " + std::to_string(++n));
    const QString file = QString::fromStdString(path);
    if (s.there && QFile::exists(away)) {
      ASSERT_TRUE(QFile::rename(away, file));
    }
    if (!s.there && QFile::exists(file)) {
      ASSERT_TRUE(QFile::rename(file, away));
    }
    Restart();
    if (s.message.empty()) {
      EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    } else {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0], s.message);
    }
    EXPECT_EQ(state().templates[1].stamina, s.stamina);
    EXPECT_EQ(state().templates[1].name, "ぴよ2");
    const QByteArray kept = SettingsBytes();
    EXPECT_EQ(kept.contains("character="), s.kept) << kept.toStdString();
    EXPECT_EQ(kept.contains("missedStarts"), s.missed != nullptr) << kept.toStdString();
    if (s.missed) {
      EXPECT_TRUE(kept.contains(s.missed)) << kept.toStdString();
    }
  }
}

// Qt's settings file as a player might have left it, one value spoilt at a
// time: only that value is lost, with one line naming it.
TEST_F(KeptSettingsTest, EachDamagedValueIsIgnoredAloneWithOneLine) {
  // Each side has a kept character, so each row shows that a damaged value
  // beside it leaves the character kept.
  const std::string piyo = Character("piyo.ycd", "ぴよ");
  const std::string hoshi = Character("hoshi.ycd", "ほし");
  const auto file = [&](const std::string& key, const std::string& value) {
    std::map<std::string, std::string> v = {{"fastPlay", "true"},
                                            {"muted", "true"},
                                            {"player1/name", "まる"},
                                            {"player1/controller", "computer"},
                                            {"player1/character", hoshi},
                                            {"player2/name", "ぴよ2"},
                                            {"player2/controller", "computer"},
                                            {"player2/character", piyo}};
    if (!key.empty()) v[key] = value;
    return QByteArray::fromStdString(
        "[General]\nfastPlay=" + v["fastPlay"] + "\nmuted=" + v["muted"] +
        "\n\n[player1]\nname=" + v["player1/name"] + "\ncontroller=" + v["player1/controller"] +
        "\ncharacter=" + v["player1/character"] + "\n\n[player2]\nname=" + v["player2/name"] +
        "\ncontroller=" + v["player2/controller"] + "\ncharacter=" + v["player2/character"] +
        (v.count("player2/missedStarts") ? "\nmissedStarts=" + v["player2/missedStarts"] : "") +
        "\n");
  };
  const std::string p1 = " | まる/まる computer 33 10", p2 = " | ぴよ2/ぴよ2 computer 33 10";
  std::string longName, cut;
  for (int i = 0; i < 40; ++i) longName += "ま";
  for (int i = 0; i < 14; ++i) cut += "ま";  // 28 bytes as a character file holds it
  struct Case {
    std::string key, value;  // none: the whole file as a player keeps it
    std::string seen;
  };
  const std::vector<Case> cases = {
      {"", "", "fastx4 marked muted" + p1 + p2},
      {"fastPlay", "banana", "normalx1 muted" + p1 + p2},
      {"muted", "true, false", "fastx4 marked sound" + p1 + p2},  // a list, not a text
      {"player1/name", "a, b", "fastx4 marked muted | ほし/ほし computer 33 10" + p2},
      {"player1/controller", "robot", "fastx4 marked muted | まる/まる person 33 10" + p2},
      // Cut, not ignored: the rest of the name is the player's.
      {"player1/name", longName,
       "fastx4 marked muted | " + cut + "/" + cut + " computer 33 10" + p2},
      {"player2/character", "piyo.ycd",
       "fastx4 marked muted" + p1 + " | ぴよ2/ぴよ2 computer 80 10"},
      {"player2/character", "", "fastx4 marked muted" + p1 + " | ぴよ2/ぴよ2 computer 80 10"},
      {"player2/missedStarts", "3", "fastx4 marked muted" + p1 + p2},  // out of range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    WriteSettings(file(c.key, c.value));
    const std::string err = Restart();
    EXPECT_EQ(Seen(), c.seen);
    EXPECT_TRUE(messages.shown.empty());
    const std::vector<std::string> lines = SettingsLines(err);
    if (c.key.empty()) {
      EXPECT_TRUE(lines.empty()) << err;
    } else {
      ASSERT_EQ(lines.size(), 1u) << err;
      EXPECT_NE(lines[0].find(c.key), std::string::npos) << lines[0];
    }
    EXPECT_EQ(SettingsBytes(), file(c.key, c.value));  // starting writes nothing
  }

  // A line that is no setting at all: the rest is read.
  WriteSettings(file("", "") + "[player3\n");
  std::string err = Restart();
  EXPECT_EQ(Seen(), cases[0].seen);
  EXPECT_EQ(SettingsLines(err).size(), 1u) << err;

  // Bytes that are no settings file at all: one line, nothing kept.
  std::mt19937 noise(46);
  QByteArray bytes(64 * 1024, 0);
  for (char& c : bytes) c = char(noise());
  WriteSettings(bytes);
  err = Restart();
  EXPECT_EQ(Seen().substr(0, 17), "normalx1 sound | ");
  EXPECT_EQ(SettingsLines(err).size(), 1u) << err;

  // What cannot be read as a file of settings, never opened (a named pipe
  // would keep the game from starting): the game starts as with nothing
  // kept, and a change that cannot be written is one more line.
  const std::vector<std::pair<const char*, std::function<void()>>> unreadable = {
      {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(SettingsFile())); }},
      {"a named pipe",
       [&] { ASSERT_EQ(mkfifo(QFile::encodeName(SettingsFile()).constData(), 0600), 0); }},
      {"two megabytes", [&] { WriteSettings(file("", "") + QByteArray(2 << 20, '#')); }},
  };
  for (const auto& [what, make] : unreadable) {
    SCOPED_TRACE(what);
    CloseWindow();
    QFile::remove(SettingsFile());
    QDir().rmdir(SettingsFile());
    make();
    err = Restart();
    EXPECT_EQ(Seen().substr(0, 17), "normalx1 sound | ");
    EXPECT_EQ(SettingsLines(err).size(), 1u) << err;
    testing::internal::CaptureStderr();
    keys->SetFastPlay(!keys->FastPlay());
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SettingsLines(err).size(), 1u) << err;
  }
  CloseWindow();
  QDir().rmdir(SettingsFile());
  QFile::remove(SettingsFile());
}

// Two copies of the game, each with its own runtime folder: what one writes
// is not undone when the other writes what it changed.
TEST_F(KeptSettingsTest, AChangeKeepsWhatAnotherCopyWroteSince) {
  Start();
  const SettingsStore store = SettingsStore::ForUser();
  KeptSettings other = store.Read();
  other.sides[1].name = "ほか";
  ASSERT_TRUE(store.Write(other, store.Read()));  // the other copy renames player 2
  keys->SetMuted(true);                           // this one, which read the file before
  const KeptSettings both = store.Read();
  EXPECT_TRUE(both.muted);
  EXPECT_EQ(both.sides[1].name, "ほか");
}

TEST_F(KeptSettingsTest, FreshReadsNothingAndWritesNothing) {
  const std::string piyo = Character("piyo.ycd", "ぴよ");
  const auto setEverything = [&] {
    RenameAs(1, "まる");
    Register(2, piyo);
    GiveToComputer(2);
    keys->SetFastPlay(true);
    keys->SetMuted(true);
  };
  settings = SettingsStore::Off();
  Start();
  EXPECT_FALSE(settings.Remembers());
  const std::string first = Seen();
  setEverything();
  CloseWindow();
  EXPECT_FALSE(SettingsFileExists());  // nothing kept, nothing made

  // The player's own file, then a run with the store off again.
  settings = SettingsStore::ForUser();
  Restart();
  EXPECT_TRUE(settings.Remembers());
  setEverything();
  const QByteArray kept = SettingsBytes();
  const QDateTime written = QFileInfo(SettingsFile()).lastModified();
  ASSERT_FALSE(kept.isEmpty());
  settings = SettingsStore::Off();
  Restart();
  EXPECT_EQ(Seen(), first);
  EXPECT_TRUE(messages.shown.empty());
  RenameAs(2, "ひと");
  Register(1, piyo);
  Choose("K8");
  W<QRadioButton>("RadioButton4")->click();
  Click("Button4");
  keys->SetFastPlay(false);
  keys->SetMuted(false);
  CloseWindow();
  EXPECT_EQ(SettingsBytes(), kept);
  EXPECT_EQ(QFileInfo(SettingsFile()).lastModified(), written);
}

// A side whose own file is missing from the data folder plays with the
// character kept for it: the race can start.
TEST_F(KeptSettingsTest, AKeptCharacterStandsInForAMissingOne) {
  const std::string piyo = Character("piyo.ycd", "ぴよ");
  Start();
  Register(1, piyo);
  CloseWindow();
  Remove("sapolu.ycd");
  Restart();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0],
            "次のファイルは使えませんでした。\n　sapolu.ycd\nゲームはこのまま遊べます。");
  messages.shown.clear();
  form->K2Click();
  EXPECT_TRUE(W("Panel1")->isVisible());
  EXPECT_EQ(Label(1)->text(), "ぴよ");
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace marupeko
