// SPDX-License-Identifier: GPL-3.0-or-later
// The core on its own, as the simulator will run it: a race started and its
// opening played to the first turn on the manual clock, with nothing drawn.
#include <benchmark/benchmark.h>

#include "core/data/race_data.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/null_screen.h"

namespace marupeko {
namespace {

void BM_OpeningToFirstTurn(benchmark::State& bench) {
  ManualScheduler clock;
  GameRandom random(1);
  NullSound sound;
  NullScreen screen;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  game.TakeRaceData(LoadRaceData(GAME_DATA_DIR));
  if (!game.CanStartRace()) {
    bench.SkipWithError("the default data set did not load");
    return;
  }
  for (auto _ : bench) {
    game.StartRace();
    clock.Advance(8500 + 10);  // the opening's 14 steps and the camera's one tick
    benchmark::DoNotOptimize(game.State().current);
  }
  bench.SetItemsProcessed(bench.iterations());
  bench.SetLabel("openings");
}
BENCHMARK(BM_OpeningToFirstTurn);

void BM_LoadRaceData(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(LoadRaceData(GAME_DATA_DIR));
}
BENCHMARK(BM_LoadRaceData)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace marupeko

BENCHMARK_MAIN();
