// SPDX-License-Identifier: GPL-3.0-or-later
// The game's entry point: refuses a second copy, makes the two windows and
// runs the message loop.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/main_window.h"
#include "app/replay_keeper.h"
#include "dialogs/about.h"
#include "platform/instance_lock.h"
#include "platform/qt_scheduler.h"
#include "platform/qt_services.h"
#include "platform/startup_probe.h"

namespace {

const char* const kHelp =
    "Usage: marupeko [OPTION]\n"
    "A two-player board race: two characters race along a row of squares, each\n"
    "turn walking as far as the reel they stop says. Each player is a person or\n"
    "the computer.\n"
    "\n"
    "      --replay FILE  watch the race kept in replay FILE (.mprp), with the data\n"
    "                     it carries, at its recorded pace; beside a running game\n"
    "      --fresh        keep no replays of the races played in this run\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "\n"
    "Every race played to its result is kept as a replay in\n"
    "$XDG_STATE_HOME/marupeko/replays (~/.local/state/marupeko/replays), the\n"
    "newest 50 of them.\n"
    "\n"
    "The game reads its data files (map.ybd, haikei.ymd, sapolu.ycd, kirande.ycd,\n"
    "title.bmp, effect01.wav, effect02.wav) from the folder it is started in; the\n"
    "menu entry starts it in the installed data folder. A second copy started\n"
    "while one runs says so and quits. Qt's own settings are read from the\n"
    "environment (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...).\n";

// What the command line asks for.
struct StartOptions {
  std::string replay;  // a replay to watch
  bool fresh = false;  // nothing of this run is kept
};

// The command line, read before anything of the window system starts: the
// help and the version print without a display. Returns the exit status when
// the game should not start.
std::optional<int> ReadCommandLine(int argc, char** argv, StartOptions& options) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("marupeko %s\n", MARUPEKO_VERSION);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--fresh")) {
      options.fresh = true;
      continue;
    }
    if (!std::strcmp(argv[i], "--replay") && options.replay.empty()) {
      if (i + 1 < argc && argv[i + 1][0] != '\0') {
        options.replay = argv[++i];
        continue;
      }
      std::fputs(
          "marupeko: --replay needs the replay file to watch\n"
          "Try 'marupeko --help' for more information.\n",
          stderr);
      return 2;
    }
    std::fprintf(stderr,
                 "marupeko: unknown %s '%s'\n"
                 "Try 'marupeko --help' for more information.\n",
                 argv[i][0] == '-' ? "option" : "argument", argv[i]);
    return 2;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace marupeko;
  StartOptions options;
  if (const std::optional<int> status = ReadCommandLine(argc, argv, options)) return *status;
  GameApplication app(argc, argv);
  QApplication::setApplicationName("marupeko");
  // The menu entry's name, so that a Wayland compositor knows the window's
  // entry and icon.
  QGuiApplication::setDesktopFileName("marupeko");
  app.setFont(GothicFont(12));
  QtMessageBox messages;
  // A copy that watches a replay reads nothing from the working folder and
  // writes nothing: it runs beside the game.
  std::optional<LoadedReplay> watched;
  std::optional<InstanceLock> lock;
  if (!options.replay.empty()) {
    Result<LoadedReplay> loaded = LoadReplay(options.replay);
    if (!loaded.ok()) {
      std::fprintf(stderr, "marupeko: %s: %s\n", options.replay.c_str(), loaded.problem.c_str());
      messages.ShowMessage("このファイルはリプレイとして再生できません。\n（" + loaded.problem +
                           "）");
      return 1;
    }
    watched = *std::move(loaded);
  } else {
    lock.emplace("Marupeko");
    if (!lock->Held() && !lock->Unavailable()) {
      messages.ShowMessage("もう起動してるって(^^;)");
      return 0;
    }
  }
  try {
    QtScheduler scheduler;
    QtSound sound;
    GameRandom random(static_cast<std::uint32_t>(std::time(nullptr)));
    QtFileChooser files;
    std::unique_ptr<ReplayKeeper> replays;
    if (!options.fresh && !watched)
      replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
    TForm1 form1(
        Services{&scheduler, &messages, &sound, &random, &files, &scheduler, replays.get()});
    if (watched) form1.WatchOnly(*std::move(watched));
    // For the tests: a stall of the window in the middle of each computer's spin.
    if (const int stall = qEnvironmentVariableIntValue("MARUPEKO_TEST_STALL_MS"); stall > 0)
      form1.StallComputerSpins(stall);
    // The boxes and the about window belong to the game window.
    TForm5 form5(&form1);
    form1.SetAboutWindow(&form5);
    messages.SetParent(&form1);
    app.SetErrorBox([&form1](const std::string& what) { ShowErrorBox(what, &form1); });
    // With MARUPEKO_STARTUP_PROBE set, the start-up benchmark's report.
    std::unique_ptr<FirstPaintReporter> probe;
    if (qEnvironmentVariableIsSet("MARUPEKO_STARTUP_PROBE"))
      probe = std::make_unique<FirstPaintReporter>(form1.findChild<QWidget*>("Image4"),
                                                   [&form1] { return form1.LoadingDone(); });
    form1.show();
    app.exec();
    app.SetErrorBox([](const std::string& what) { ShowErrorBox(what); });
  } catch (const std::exception& e) {
    // Only an error outside the event loop gets here (an error in a handler
    // is shown by the application and the game goes on): the game cannot
    // run on, and says so in its exit status.
    std::fprintf(stderr, "marupeko: %s\n", e.what());
    ShowErrorBox(e.what());
    return 1;
  }
  return 0;
}
