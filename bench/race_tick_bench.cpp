// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one tick of each race timer in the real main window, with the
// repaints it causes: thread CPU time of the handler plus the paint events
// it queues, on the offscreen platform with a silent sound service, beside
// the whole window drawn again in the same run: scripts/bench.sh checks each
// tick as a share of that, which a busy machine stretches alike.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <ctime>
#include <functional>
#include <memory>

#include "core/platform/scheduler.h"
#include "core/race/landing.h"
#include "core/race/messages.h"
#include "core/race/null_screen.h"
#include "core/race/pace.h"
#include "shell/app/main_window.h"
#include "shell/board/board_screen.h"
#include "shell/platform/qt_services.h"

namespace marupeko {
namespace {

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class QuietMessages : public MessageBoxService {
 public:
  void ShowMessage(const std::string&) override {}
};

// The window over the default data set, loaded and shown, at its title.
struct Window {
  Window() {
    QDir::setCurrent(GAME_DATA_DIR);
    form = std::make_unique<TForm1>(Services{clock, messages, sound, random, files});
    // The core, on the race screen.
    game = &dynamic_cast<BoardScreen&>(*form->findChild<QWidget*>("BoardScreen")).Race();
    form->show();
    QCoreApplication::processEvents();
    clock.RunPosted();
    QCoreApplication::processEvents();
  }
  Game& core() { return *game; }
  RaceState& state() { return core().session.State(); }
  // Player `n` has the turn on `square`, the camera on it, drawn.
  void TurnOf(int n, std::int32_t square) {
    core().LeaveRace();
    PlayerRecord& p = state().players[std::size_t(n - 1)];
    p.square = square;
    p.quarter = 0;
    p.stamina = 1000;
    p.hungry = false;
    state().view = ViewWindow{square - 2, square + 5, 0};
    state().current = n - 1;
    state().slotPlayer = n - 1;
    state().log.clear();  // as each reel's start clears it
    core().session.Run([this] {
      core().session.LogChanged();
      core().board.DrawTiles();
      core().board.PlaceSprite(state().players[0]);
      core().board.PlaceSprite(state().players[1]);
      core().board.SaveBackground(0);
      core().board.SaveBackground(1);
    });
    QCoreApplication::processEvents();
  }
  void Send(int message, std::int64_t w, std::int64_t l) {
    core().session.Run([&] { core().session.Send(message, w, l); });
  }

  ManualScheduler clock;
  QuietMessages messages;
  NullSound sound;
  GameRandom random{1};
  QtFileChooser files;  // never asked: no character is registered
  std::unique_ptr<TForm1> form;
  Game* game = nullptr;
};

Window& TheWindow() {
  static Window* w = [] {
    auto* window = new Window;
    window->form->K2Click();  // the race screen, its panels shown
    window->clock.Advance(20000);
    QCoreApplication::processEvents();
    return window;
  }();
  return *w;
}

// Times `tick` (a due timer firing on the manual clock) and the paints it
// queued; `prepare`, untimed, brings the window to where the tick is due.
// Each benchmark runs a fixed number of ticks: a tick can cost far less than
// its preparation, which a minimum measured time would repeat for long.
void TimeTicks(benchmark::State& bench, const std::function<void(Window&)>& prepare,
               const std::function<void(Window&)>& tick) {
  Window& w = TheWindow();
  for (auto _ : bench) {
    prepare(w);
    const double start = ThreadSeconds();
    tick(w);
    QCoreApplication::processEvents();  // the repaints
    bench.SetIterationTime(ThreadSeconds() - start);
  }
}

constexpr int kTicks = 1000;

void BM_WalkTick(benchmark::State& bench) {
  TimeTicks(
      bench,
      [](Window& w) {
        // A fresh six-square walk whenever the last one is near its end.
        if (!w.core().session.Timer1.Running() || w.core().walk.StepsLeft() < 2) {
          w.TurnOf(1, 20);
          w.Send(UM_WALK, WalkKind::Forward, 6);
        }
      },
      [](Window& w) { w.clock.Advance(190); });
}
BENCHMARK(BM_WalkTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

// The walk's last tick: the landing's portrait and log lines with it.
void BM_LandingTick(benchmark::State& bench) {
  TimeTicks(
      bench,
      [](Window& w) {
        w.TurnOf(1, 20);
        w.Send(UM_WALK, WalkKind::Forward, 1);
        w.clock.Advance(3 * 190);
        QCoreApplication::processEvents();
      },
      [](Window& w) { w.clock.Advance(190); });
}
BENCHMARK(BM_LandingTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

// The landing pause's end: the square, the next player and the camera's start.
void BM_PauseOverTick(benchmark::State& bench) {
  TimeTicks(
      bench,
      [](Window& w) {
        w.TurnOf(1, 20);
        w.Send(UM_WALK, WalkKind::Forward, 1);
        w.clock.Advance(4 * 190);
        QCoreApplication::processEvents();
      },
      [](Window& w) { w.clock.Advance(kPace.landingPause); });
}
BENCHMARK(BM_PauseOverTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

void BM_CameraTick(benchmark::State& bench) {
  TimeTicks(
      bench,
      [](Window& w) {
        if (!w.core().session.Timer2.Running()) {
          w.TurnOf(1, 20);
          w.core().session.Run([&w] { w.core().camera.PanTo(60); });
        }
      },
      [](Window& w) { w.clock.Advance(10); });
}
BENCHMARK(BM_CameraTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

void BM_SlotTimerTimer(benchmark::State& bench) {
  TimeTicks(
      bench,
      [](Window& w) {
        if (!w.core().session.SlotTimer.Running()) {
          w.TurnOf(1, 20);
          w.state().players[0].control = Control::Person;
          w.Send(UM_TURN, 1, 0);
          w.core().ClickSlotButton();  // spins until stopped: never
        }
      },
      [](Window& w) { w.clock.Advance(w.state().players[0].spinInterval); });
}
BENCHMARK(BM_SlotTimerTimer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(kTicks);

// The baseline the ticks are measured against, in the same run: the whole
// window drawn again, as the title or a resize has it.
void BM_WholeWindowRepaint(benchmark::State& bench) {
  TimeTicks(
      bench, [](Window& w) { w.TurnOf(1, 20); },
      [](Window& w) {
        for (QWidget* widget : w.form->findChildren<QWidget*>()) widget->update();
        w.form->update();
      });
}
BENCHMARK(BM_WholeWindowRepaint)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kTicks);

}  // namespace
}  // namespace marupeko

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
