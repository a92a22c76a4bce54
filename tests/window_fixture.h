// SPDX-License-Identifier: GPL-3.0-or-later
// A main window over a folder of data files, on a manual clock, with sound
// and message boxes recorded instead of played and shown, and a settings
// folder of each test's own ($XDG_CONFIG_HOME), kept while the test builds
// one window after another.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ok.h"
#include "recording_services.h"
#include "run_until.h"
#include "shell/app/game_keys.h"
#include "shell/app/main_window.h"
#include "shell/app/replay_desk.h"
#include "shell/app/replay_keeper.h"
#include "shell/board/board_screen.h"
#include "shell/dialogs/about.h"
#include "shell/qt_data/qt_data.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif

namespace marupeko {

class WindowTest : public ::testing::Test {
 public:
  static constexpr std::uint32_t kSeed = 1217;

  void SetUp() override {
    previous_ = QDir::currentPath();
    // Replays a test keeps go to a state folder of its own, never the user's.
    stateHome_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(stateHome_->isValid());
    qputenv("XDG_STATE_HOME", stateHome_->path().toLocal8Bit());
    ASSERT_TRUE(configHome_.isValid());
    qputenv("XDG_CONFIG_HOME", configHome_.path().toUtf8());
    settings = SettingsStore::ForUser();
    FreshFolder();
  }
  void TearDown() override {
    if (HasFailure()) std::printf("window test failed with random seed %u\n", random.seed());
    CloseWindow();
    replays.reset();
    QDir::setCurrent(previous_);
  }

  // The window goes, and with it everything it had posted or timed: the
  // clock starts afresh for the next one.
  void CloseWindow() {
    if (form) {
      // Nothing came into the core while one of its handlers ran, and no
      // handler ran an event loop.
      EXPECT_EQ(core().session.depth.Reentries(), 0);
      EXPECT_EQ(eventLoopsInHandlers_, 0);
      board = nullptr;
      keys = nullptr;
      desk = nullptr;
      form.reset();
    }
    EXPECT_TRUE(clock.Idle()) << "a timer or posted call outlived the window";
    clock = ManualScheduler();
    pace.SetRate(1);
  }

  // A new folder holding the default data set; the window is not built yet.
  void FreshFolder() {
    CloseWindow();
    messages.shown.clear();
    sound.played.clear();
    files = ScriptedFileChooser();
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    for (const char* f : {"map.ybd", "haikei.ymd", "sapolu.ycd", "kirande.ycd", "title.bmp",
                          "effect01.wav", "effect02.wav"})
      ASSERT_TRUE(QFile::copy(QString(GAME_DATA_DIR) + "/" + f, dir_->filePath(f)));
  }

  QString Path(const char* name) const { return dir_->filePath(name); }
  void Remove(const char* name) { ASSERT_TRUE(QFile::remove(Path(name))); }
  void Write(const char* name, const QByteArray& bytes) {
    ASSERT_TRUE(Ok(WriteFile(Path(name), AsBytes(bytes))));
  }
  QByteArray Read(const char* name) {
    const Result<Bytes> read = ReadFile(Path(name));
    EXPECT_TRUE(Ok(read));
    return read.ok() ? ToQt(*read) : QByteArray();
  }

  // Builds the window in the data folder; it loads once it is shown.
  void Build() {
    QDir::setCurrent(dir_->path());
    form = std::make_unique<TForm1>(
        Services{clock, messages, sound, random, files, &pace, settings, replays.get()});
    form->SetAboutWindow(&about);
    board = Part<BoardScreen>("BoardScreen");
    keys = Part<GameKeys>("GameKeys");
    desk = Part<ReplayDesk>("ReplayDesk");
    eventLoopsInHandlers_ = 0;
    // On the manual clock no game timer can come in through Qt's event loop,
    // so an event loop run inside a handler is caught where Qt wakes up.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                     form.get(), [this] {
                       if (core().session.depth.Depth() > 0) ++eventLoopsInHandlers_;
                     });
  }

  // Builds the window in the data folder, shows it and lets it load.
  void Start() {
    Build();
    form->show();
    QCoreApplication::processEvents();  // the window is drawn, then it loads
    clock.RunPosted();
  }

  Game& core() { return board->Race(); }
  Phase phase() { return core().session.CurrentPhase(); }
  // Runs the window's clock until `reached` holds; false when it cannot.
  bool RunUntil(const std::function<bool()>& reached) { return marupeko::RunUntil(clock, reached); }
  const RaceState& state() { return core().State(); }
  // A widget or menu command of the window by its design name.
  template <typename T = QWidget>
  T* W(const char* name) const {
    T* found = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << "no " << name;
    return found;
  }
  QLabel* Label(int n) const { return W<QLabel>(("Label" + std::to_string(n)).c_str()); }
  // A part of the window by its name, as its own class.
  template <typename T>
  T* Part(const char* name) const {
    T* found = dynamic_cast<T*>(W<QObject>(name));
    EXPECT_TRUE(found) << name << " is not what the test takes it for";
    return found;
  }

  ManualScheduler clock;
  // Holds the rate the window chose for fast play; the race runs on `clock`.
  PacedScheduler pace{[] { return std::int64_t{0}; }};
  RecordingMessages messages;
  RecordingSound sound;
  ScriptedFileChooser files;
  GameRandom random{kSeed};
  TForm5 about;
  // The player's settings file in this test's own config folder; a test
  // may turn it off before Build(), as --fresh does.
  SettingsStore settings = SettingsStore::Off();
  // Where the window keeps the races it plays to their result; none unless
  // a test makes one.
  std::unique_ptr<ReplayKeeper> replays;
  std::unique_ptr<TForm1> form;
  // The window's parts: the race screen with the core on it, the game's
  // keys and the replays.
  BoardScreen* board = nullptr;
  GameKeys* keys = nullptr;
  ReplayDesk* desk = nullptr;

 private:
  QTemporaryDir configHome_;
  std::unique_ptr<QTemporaryDir> stateHome_;
  std::unique_ptr<QTemporaryDir> dir_;
  int eventLoopsInHandlers_ = 0;
  QString previous_;
};

}  // namespace marupeko
