// SPDX-License-Identifier: GPL-3.0-or-later
// zlib for the replay file's body. The data library declares it here and
// core/zlib builds it apart, outside the core's forced header: zlib's own
// header names a `time` field, and nothing there reads a clock.
#pragma once

#include <cstddef>

#include "core/data/bytes.h"
#include "core/data/result.h"

namespace marupeko {

// The bytes compressed as one zlib stream.
Result<Bytes> Deflate(ByteView plain);
// The largest a zlib stream of `size` bytes can be.
std::size_t DeflateBound(std::size_t size);
// Inflates one zlib stream into exactly `size` bytes: never more, whatever
// the stream says, and the output grows only as the stream delivers it.
Result<Bytes> InflateExactly(ByteView stream, std::size_t size);

}  // namespace marupeko
