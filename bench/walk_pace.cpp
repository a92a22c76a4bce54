// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of a walk on the real event loop: five three-square walks in the
// real main window (offscreen, silent), each timed from the UM_WALK send to
// the UM_LANDED send, against the 12 ticks of 190 ms the walk is made of and
// against a plain timer's 12 such ticks on the same loop.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/race/messages.h"
#include "core/race/null_screen.h"
#include "shell/app/main_window.h"
#include "shell/board/board_screen.h"
#include "shell/platform/qt_scheduler.h"
#include "shell/platform/qt_services.h"

namespace marupeko {
namespace {

class QuietMessages : public MessageBoxService {
 public:
  void ShowMessage(const std::string&) override {}
};

using Clock = std::chrono::steady_clock;

// Stops the event loop when a walk has landed.
class LandingWatch : public RaceObserver {
 public:
  void Landed(const LandingEvent&, const RaceState&) override {
    landed = Clock::now();
    if (loop) loop->quit();
  }
  Clock::time_point landed;
  QEventLoop* loop = nullptr;
};

int Run() {
  QDir::setCurrent(GAME_DATA_DIR);
  QtScheduler scheduler;
  QuietMessages messages;
  NullSound sound;
  GameRandom random(1);
  QtFileChooser files;  // never asked: no character is registered
  TForm1 form(Services{scheduler, messages, sound, random, files});
  form.show();
  QEventLoop settle;
  QTimer::singleShot(500, &settle, &QEventLoop::quit);  // loaded and drawn
  settle.exec();
  // The core, on the race screen.
  Game& game = dynamic_cast<BoardScreen&>(*form.findChild<QWidget*>("BoardScreen")).Race();
  if (!game.CanStartRace()) {
    std::fprintf(stderr, "walk_pace: the default data set did not load\n");
    return 1;
  }
  form.K2Click();
  LandingWatch watch;
  game.session.observer = &watch;
  constexpr double kExpectedMs = 12 * 190;
  std::vector<double> walks;
  for (int i = 0; i < 5; ++i) {
    game.LeaveRace();
    RaceState& s = game.session.State();
    PlayerRecord& p = s.players[0];
    p.square = 20;
    p.quarter = 0;
    p.stamina = 100;
    s.view = ViewWindow{18, 25, 0};
    s.current = s.slotPlayer = 0;
    QEventLoop loop;
    watch.loop = &loop;
    const Clock::time_point sent = Clock::now();
    game.session.Run([&game] { game.session.Send(UM_WALK, WalkKind::Forward, 3); });
    loop.exec();
    walks.push_back(std::chrono::duration<double, std::milli>(watch.landed - sent).count());
  }
  game.LeaveRace();
  game.session.observer = nullptr;
  // The baseline, on the same loop in the same run: a plain timer's 12
  // ticks of 190 ms, as late as the machine makes any timer.
  std::vector<double> plain;
  for (int i = 0; i < 5; ++i) {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (++ticks == 12) loop.quit();
    });
    const Clock::time_point began = Clock::now();
    tick.start(190);
    loop.exec();
    plain.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("three-square walks (ms):");
  for (double w : walks) std::printf(" %.1f", w);
  std::printf("\nmedian %.1f ms against %.0f ms: %+.2f%%\n", median(walks), kExpectedMs,
              (median(walks) - kExpectedMs) / kExpectedMs * 100);
  std::printf("a plain timer's 12 ticks, median %.1f ms; the walk over it: %.4f\n", median(plain),
              median(walks) / median(plain));
  return 0;
}

}  // namespace
}  // namespace marupeko

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return marupeko::Run();
}
