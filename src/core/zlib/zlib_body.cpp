// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/zlib_body.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace marupeko {

Result<Bytes> Deflate(ByteView plain) {
  // compressBound is the worst-case output size, so a single compress2 call always has room;
  // compress2 then sets size to the bytes it actually wrote, which the resize below trims to.
  uLongf size = compressBound(uLong(plain.size()));
  Bytes packed(size);
  if (compress2(packed.data(), &size, plain.data(), uLong(plain.size()), Z_DEFAULT_COMPRESSION) !=
      Z_OK)
    return Fail("the body could not be compressed");
  packed.resize(size);
  return packed;
}

std::size_t DeflateBound(std::size_t size) {
  return compressBound(uLong(size));
}

Result<Bytes> InflateExactly(ByteView in, std::size_t size) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Fail("the body cannot be inflated (zlib would not start)");
  Bytes out;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  int status = Z_OK;
  bool overflow = false;
  // Output grows by at most 1 MiB per round and never past size, so a header that claims a huge
  // size costs memory only as real data arrives; for size 2.5 MiB the buffer grows to 1, 2, then
  // 2.5 MiB.
  constexpr std::size_t kChunk = 1 << 20;
  while (status == Z_OK) {
    // The buffer is full, so the stream must end here; Z_FINISH with a one-byte probe either
    // reports Z_STREAM_END or writes a byte, and a written byte means the stream is longer than
    // size.
    if (out.size() == size) {
      // Room for one byte more: a stream that fills it is longer than it said.
      std::uint8_t extra = 0;
      z.next_out = &extra;
      z.avail_out = 1;
      status = inflate(&z, Z_FINISH);
      overflow = z.avail_out == 0;
      break;
    }
    const std::size_t had = out.size();
    out.resize(std::min(size, had + kChunk));
    z.next_out = out.data() + had;
    z.avail_out = uInt(out.size() - had);
    status = inflate(&z, Z_NO_FLUSH);
    // The unused tail of this round's chunk is dropped, so out.size() always counts only the bytes
    // inflated so far.
    out.resize(out.size() - z.avail_out);
  }
  const bool ended = status == Z_STREAM_END;
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  // Overflow is reported before the end check, because the probe stops the stream before its end.
  if (overflow)
    return Fail("the body inflates to more than the " + std::to_string(size) +
                " bytes its header says");
  if (!ended) return Fail("the compressed body is damaged or cut short");
  if (trailing) return Fail("there are bytes after the compressed body's end");
  if (out.size() != size)
    return Fail("the body inflates to " + std::to_string(out.size()) + " bytes, not the " +
                std::to_string(size) + " its header says");
  return out;
}

}  // namespace marupeko
