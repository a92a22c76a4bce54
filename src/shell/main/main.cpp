// SPDX-License-Identifier: GPL-3.0-or-later
// The game's entry point: refuses a second copy, makes the two windows and
// runs the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "shell/app/application.h"
#include "shell/app/main_window.h"
#include "shell/app/replay_desk.h"
#include "shell/app/replay_keeper.h"
#include "shell/dialogs/about.h"
#include "shell/net/net_play.h"
#include "shell/platform/instance_lock.h"
#include "shell/platform/language.h"
#include "shell/platform/qt_scheduler.h"
#include "shell/platform/qt_services.h"
#include "shell/platform/startup_probe.h"

namespace {

const char* const kHelp =
    "Usage: marupeko [OPTION]...\n"
    "A two-player board race: two characters race along a row of squares, each\n"
    "turn walking as far as the reel they stop says. Each player is a person or\n"
    "the computer.\n"
    "\n"
    "      --fresh        start as the game first starts: what the player set up\n"
    "                     last time (names, who plays, registered characters, fast\n"
    "                     play and mute) is neither read nor changed, and no race\n"
    "                     of this run is kept as a replay\n"
    "      --replay FILE  watch the race kept in replay FILE (.mprp), with the data\n"
    "                     it carries, at its recorded pace; beside a running game\n"
    "      --language LANG\n"
    "                     speak LANG: ja (Japanese, as the game first starts) or\n"
    "                     en (English); kept for the next start, as what the L\n"
    "                     key switches to is\n"
    "  -h, --help         print this help and exit\n"
    "      --version      print the version and exit\n"
    "\n"
    "Every race played to its result is kept as a replay in\n"
    "$XDG_STATE_HOME/marupeko/replays (~/.local/state/marupeko/replays), the\n"
    "newest 50 of them.\n"
    "\n"
    "The game reads its data files (map.ybd, haikei.ymd, sapolu.ycd, kirande.ycd,\n"
    "title.bmp, effect01.wav, effect02.wav) from the folder it is started in, and\n"
    "names those that are missing there. When that folder holds none of them, it\n"
    "reads the installed data folder instead (../share/marupeko from the folder\n"
    "the program is in), so that it plays when started from anywhere; the menu\n"
    "entry starts it in the installed data folder. A second copy started while\n"
    "one runs says so and quits. Qt's own settings are read from the environment\n"
    "(QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...).\n"
    "\n"
    "What the player sets up is kept in $XDG_CONFIG_HOME/marupeko/marupeko.conf\n"
    "(~/.config/marupeko/marupeko.conf); deleting that file forgets it all.\n";

// How the game was asked to start.
struct CommandLine {
  bool fresh = false;  // --fresh: nothing of the player's set-up read or written, no replay kept
  std::string replay;  // --replay FILE: the replay to watch
  std::optional<marupeko::Language> language;     // --language LANG
  std::optional<marupeko::TForm1::NetStart> net;  // --host [PORT], --join ADDRESS[:PORT]
};

// The command line, read before anything of the window system starts: the
// help and the version print without a display. Holds the exit status when
// the game should not start.
struct ReadLine {
  CommandLine options;
  std::optional<int> exitStatus;
};

ReadLine ReadCommandLine(int argc, char** argv) {
  ReadLine read;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kHelp, stdout);
      read.exitStatus = 0;
      return read;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("marupeko %s\n", MARUPEKO_VERSION);
      read.exitStatus = 0;
      return read;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--fresh")) {
      read.options.fresh = true;
      continue;
    }
    if (!std::strcmp(argv[i], "--replay") && read.options.replay.empty()) {
      if (i + 1 < argc && argv[i + 1][0] != '\0') {
        read.options.replay = argv[++i];
        continue;
      }
      std::fputs(
          "marupeko: --replay needs the replay file to watch\n"
          "Try 'marupeko --help' for more information.\n",
          stderr);
      read.exitStatus = 2;
      return read;
    }
    if (!std::strcmp(argv[i], "--host") && !read.options.net) {
      marupeko::TForm1::NetStart host;
      if (i + 1 < argc && argv[i + 1][0] >= '0' && argv[i + 1][0] <= '9') {
        char* end = nullptr;
        const long port = std::strtol(argv[i + 1], &end, 10);
        if (*end != '\0' || port < 1 || port > 65535) {
          std::fputs(
              "marupeko: --host takes a port from 1 to 65535\n"
              "Try 'marupeko --help' for more information.\n",
              stderr);
          read.exitStatus = 2;
          return read;
        }
        host.port = std::uint16_t(port);
        ++i;
      }
      read.options.net = host;
      continue;
    }
    if (!std::strcmp(argv[i], "--join") && !read.options.net) {
      marupeko::TForm1::NetStart join;
      join.host = false;
      if (i + 1 < argc && marupeko::ReadNetAddress(QString::fromLocal8Bit(argv[i + 1]), 0,
                                                   join.address, join.port)) {
        read.options.net = join;
        ++i;
        continue;
      }
      std::fputs(
          "marupeko: --join needs the host's ADDRESS or ADDRESS:PORT\n"
          "Try 'marupeko --help' for more information.\n",
          stderr);
      read.exitStatus = 2;
      return read;
    }
    if (!std::strcmp(argv[i], "--language") && !read.options.language) {
      if (i + 1 < argc) read.options.language = marupeko::LanguageFromCode(argv[i + 1]);
      if (read.options.language) {
        ++i;
        continue;
      }
      std::fputs(
          "marupeko: --language needs ja or en\n"
          "Try 'marupeko --help' for more information.\n",
          stderr);
      read.exitStatus = 2;
      return read;
    }
    std::fprintf(stderr,
                 "marupeko: unknown %s '%s'\n"
                 "Try 'marupeko --help' for more information.\n",
                 argv[i][0] == '-' ? "option" : "argument", argv[i]);
    read.exitStatus = 2;
    return read;
  }
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace marupeko;
  const ReadLine line = ReadCommandLine(argc, argv);
  if (line.exitStatus) return *line.exitStatus;
  GameApplication app(argc, argv);
  QApplication::setApplicationName("marupeko");
  // The menu entry's name (the component id), so that a Wayland compositor
  // knows the window's entry and icon.
  QGuiApplication::setDesktopFileName(MARUPEKO_ID);
  app.setFont(GothicFont(12));
  // The game speaks Japanese until told otherwise: so do the dialogs and
  // buttons Qt draws for it.
  ChooseLanguage(Language::Japanese);
  QtMessageBox messages;
  // A copy that watches a replay reads nothing from the working folder and
  // writes nothing: it runs beside the game.
  std::optional<LoadedReplay> watched;
  std::optional<InstanceLock> lock;
  if (!line.options.replay.empty()) {
    Result<LoadedReplay> loaded = LoadReplayToWatch(line.options.replay);
    if (!loaded.ok()) {
      messages.ShowMessage(ReplayRefusal(line.options.replay, loaded.problem));
      return 1;
    }
    watched = *std::move(loaded);
  } else {
    lock.emplace("Marupeko");
    if (!lock->Held() && !lock->Unavailable()) {
      messages.ShowMessage(SayText("messages", "もう起動してるって(^^;)"));
      return 0;
    }
  }
  try {
    QtScheduler scheduler;
    QtSound sound;
    GameRandom random(static_cast<std::uint32_t>(std::time(nullptr)));
    QtFileChooser files;
    // Under --fresh the store is off: this run neither reads nor writes it;
    // a copy that watches a replay reads and writes nothing either.
    const SettingsStore settings =
        line.options.fresh || watched ? SettingsStore::Off() : SettingsStore::ForUser();
    std::unique_ptr<ReplayKeeper> replays;
    if (!line.options.fresh && !watched)
      replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
    TForm1 form1(
        Services{scheduler, messages, sound, random, files, &scheduler, settings, replays.get()});
    if (line.options.language) form1.UseLanguage(*line.options.language);
    if (watched) form1.WatchOnly(*std::move(watched));
    if (line.options.net && !watched) form1.RaceOverNetworkAtStart(*line.options.net);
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
