// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: writing one of a default-board race to disk, and checking one with
// `marupeko-sim --replay`, each the median of RUNS runs (9 unless given).
// scripts/bench.sh runs it once more under callgrind with RUNS 1 and checks
// the instructions of each: ReplayRecorder::Write twice, RunReplay once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "core/data/file_io.h"
#include "core/race/replay.h"
#include "core/race/roster.h"
#include "simulation.h"

using namespace marupeko;

namespace {

// Number of timed runs per measurement; main replaces it from the first argument.
int runs = 9;

// Times each of `runs` calls on the steady clock in milliseconds and returns the middle of the
// sorted times. For an even count it takes the upper middle: runs of 3, 1, 4 and 2 ms sort to 1,
// 2, 3, 4, and index 2 gives 3 ms.
template <typename F>
double MedianMs(F&& run) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto began = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

Bytes Read(const std::string& path) {
  FileReadResult file = ReadWholeFile(path);
  // A failed read is only reported; its bytes are still returned and handed on as they are.
  if (!file.ok()) std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
  return file.bytes;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max lifts that or any negative to 1 run.
  if (argc > 1) runs = std::max(1, std::atoi(argv[1]));
  const std::string data = GAME_DATA_DIR;
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string path = (dir / "marupeko-replay-bench.mprp").string();

  // One race between two computers on the default data, recorded.
  ManualScheduler clock;
  GameRandom random(1);
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  game.TakeRaceData(LoadRaceData(data));
  // With both players on the computer, the race plays itself with no input.
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  ReplayRecorder recorder({Read(data + "/" + kCharacterFiles[0]),
                           Read(data + "/" + kCharacterFiles[1]), Read(data + "/" + kTileFile),
                           Read(data + "/" + kBoardFile)});
  // The recorder must be the observer before StartRace so it sees the race from its start.
  game.session.observer = &recorder;
  game.StartRace();
  // Jumps the manual clock to each next due timer, so the race takes no real waiting. It stops at
  // the result or when nothing more is scheduled.
  while (game.session.CurrentPhase() != Phase::Result && !clock.Idle())
    clock.Advance(clock.NextDueMs() - clock.NowMs());
  if (!recorder.HasRace()) {
    std::fprintf(stderr, "the race did not reach its result\n");
    return 2;
  }

  std::size_t made = 0;
  // Times the encoding alone and keeps its size for the report. The write below includes this
  // encoding, hence "of the write below".
  const double makeMs = MedianMs([&] {
    const Result<Bytes> bytes = recorder.Write();
    made = bytes.ok() ? bytes->size() : 0;
  });
  bool written = true;
  const double writeMs = MedianMs([&] {
    const Result<Bytes> bytes = recorder.Write();
    // Once any run fails, written stays false.
    written = written && bytes.ok() && WriteWholeFile(path, *bytes).ok();
  });
  int status = 0;
  const double replayMs = MedianMs([&] {
    std::ostringstream out, err;
    // OR-ing each run's exit code leaves status nonzero if any replay check failed.
    status |= sim::Run({"--replay", path}, out, err);
  });
  // Removed before the check, so the failing exit leaves no file behind.
  std::filesystem::remove(path);
  if (!written || status != 0) {
    std::fprintf(stderr, "the replay could not be written or did not match\n");
    return 2;
  }
  std::printf("replay_bytes: %zu; made in %.2f ms, of the write below\n", made, makeMs);
  std::printf("replay_write_ms: %.2f\n", writeMs);
  std::printf("replay_check_ms: %.2f\n", replayMs);
  return 0;
}
