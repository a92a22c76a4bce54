// SPDX-License-Identifier: GPL-3.0-or-later
// The network's frames, whatever the other side sends, in whatever pieces:
// the reader takes whole frames or refuses with a reason, holds no more
// than one frame's worth, and every message it gives reads back the same
// from its own frame.
#include <cstddef>
#include <cstdint>

#include "core/net/frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marupeko;
  if (size == 0) return 0;
  // The first byte chooses the pieces the stream comes in.
  const std::size_t piece = std::size_t(data[0] % 64) + 1;
  const ByteView stream(data + 1, size - 1);
  FrameReader reader;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const bool ok = reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
    if (ok == reader.Failed() || (reader.Failed() && reader.Problem().empty())) __builtin_trap();
    if (reader.Waiting() > MaxFrameBytes() + 5) __builtin_trap();
    while (std::optional<NetMessage> m = reader.Next()) {
      const Bytes frame = EncodeFrame(*m);
      FrameReader again;
      if (!again.Feed(frame)) __builtin_trap();
      const std::optional<NetMessage> back = again.Next();
      if (!back || !(*back == *m)) __builtin_trap();
    }
    if (!ok) break;
  }
  return 0;
}
