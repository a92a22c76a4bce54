// SPDX-License-Identifier: GPL-3.0-or-later
// The game keeping a race: what handing a replay to the keeper costs the
// window's thread, how long until the file is on disk, and how late a 10 ms
// timer on the window's thread runs while replays are written beside it,
// against the same timer with nothing written. With --keeps-only, the nine
// keeps alone: scripts/bench.sh counts their instructions under callgrind,
// on the window's thread and on the writer's.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "shell/app/replay_keeper.h"
#include "shell/qt_data/qt_data.h"
#include "simulation.h"

using namespace marupeko;

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The latest a 10 ms timer ran, in ms, over `ms` of the event loop; `beside`
// runs every 100 ms.
double WorstLateness(int ms, const std::function<void()>& beside) {
  QElapsedTimer clock;
  clock.start();
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  double worst = 0;
  qint64 due = 10, runs = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    worst = std::max(worst, double(clock.elapsed() - due));
    due += 10;
    if (++runs % 10 == 0 && beside) beside();
    if (clock.elapsed() >= ms) QCoreApplication::quit();
  });
  tick.start(10);
  QCoreApplication::exec();
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const std::string path = LocalPath(dir.filePath("race.mprp"));
  std::ostringstream out, err;
  if (sim::Run({"--data", GAME_DATA_DIR, "--races", "1", "--seed", "3", "--save-replay", path}, out,
               err) != 0) {
    std::fprintf(stderr, "%s", err.str().c_str());
    return 1;
  }
  const Replay replay = LoadReplay(path)->replay;
  ReplayKeeper keeper(dir.filePath("replays"));
  QDateTime when = QDateTime::currentDateTime();
  std::vector<double> handOff, written;
  for (int i = 0; i < 9; ++i) {
    QElapsedTimer t;
    t.start();
    keeper.Keep(replay, when = when.addSecs(1));
    handOff.push_back(double(t.nsecsElapsed()) / 1e6);
    keeper.Wait();
    written.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::printf("keep_handoff_ms: %.3f\n", Median(handOff));
  std::printf("keep_written_ms: %.1f\n", Median(written));
  if (argc > 1 && std::string(argv[1]) == "--keeps-only") return 0;
  const double alone = WorstLateness(2000, {});
  const double beside = WorstLateness(2000, [&] { keeper.Keep(replay, when = when.addSecs(1)); });
  keeper.Wait();
  std::printf("timer_late_alone_ms: %.1f\n", alone);
  std::printf("timer_late_while_writing_ms: %.1f\n", beside);
  return 0;
}
