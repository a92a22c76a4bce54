// SPDX-License-Identifier: GPL-3.0-or-later
// A replay that reads, played on the core: what a hostile replay can make the
// race itself do (its board's values, its characters' sheets, its times and
// reel moves) runs under the sanitizers. An hour of game time at most, so
// each input stays quick; a race longer than that is played no differently.
#include <cstddef>
#include <cstdint>

#include "core/data/replay_file.h"
#include "core/race/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto loaded = marupeko::ReadReplay(marupeko::ByteView(data, size));
  if (!loaded.ok()) return 0;
  marupeko::ReplayRun run(*loaded);
  const auto verdict = run.Play(3'600'000);
  // A replay that read is one the core can start.
  if (!verdict.ok()) __builtin_trap();
  return 0;
}
