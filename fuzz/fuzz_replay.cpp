// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto loaded = marupeko::ReadReplay(marupeko::ByteView(data, size));
  // What reads whole is playable: its files are the game's and its records sane.
  if (loaded.ok()) {
    const marupeko::Replay& r = loaded->replay;
    if (!loaded->data.board.ok() || !loaded->data.tiles.ok() || !loaded->data.characters[0].ok() ||
        !loaded->data.characters[1].ok() || r.outcome.winner < 0 || r.outcome.winner > 1 ||
        r.stops.size() > marupeko::kMaxReplayEvents)
      __builtin_trap();
  }
  return 0;
}
