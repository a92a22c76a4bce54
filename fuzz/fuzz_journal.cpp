// SPDX-License-Identifier: GPL-3.0-or-later
// The race's journal, as a kill may leave it: whatever the bytes, and the
// same bytes cut at every byte, it reads or is refused. A cut through the
// records reads as the whole one's records up to the cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/data/replay_file.h"

namespace {

template <typename T>
bool StartsWith(const std::vector<T>& whole, const std::vector<T>& part) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marupeko;
  const ByteView file(data, size);
  const auto whole = ReadJournal(file);
  if (!whole.ok()) return 0;
  const Replay& r = whole->replay;
  if (!whole->data.board.ok() || r.stops.size() > kMaxReplayEvents ||
      r.inputs.size() > kMaxReplayEvents)
    __builtin_trap();
  // The head's length is its second field: every cut before its end is
  // refused, and every cut after it reads (each cut reads the head again,
  // so only the records' cuts are bounded).
  const std::size_t head = 8 + (std::size_t(data[4]) | std::size_t(data[5]) << 8 |
                                std::size_t(data[6]) << 16 | std::size_t(data[7]) << 24);
  for (std::size_t cut = 0; cut < head; ++cut)
    if (ReadJournal(file.first(cut)).ok()) __builtin_trap();
  for (std::size_t cut = head; cut < size && cut < head + 256; ++cut) {
    const auto part = ReadJournal(file.first(cut));
    if (!part.ok() || !StartsWith(r.stops, part->replay.stops) ||
        !StartsWith(r.inputs, part->replay.inputs))
      __builtin_trap();
  }
  return 0;
}
