// SPDX-License-Identifier: GPL-3.0-or-later
// zlib for the replay file's body. It is built apart from the data library,
// outside the core's forced header: zlib's own header names a `time` field,
// and nothing here reads a clock.
#pragma once

#include <cstddef>

#include "data/bytes.h"
#include "data/result.h"

namespace marupeko {

// The bytes compressed as one zlib stream.
Result<Bytes> Deflate(ByteView plain);
// The largest a zlib stream of `size` bytes can be.
std::size_t DeflateBound(std::size_t size);
// Inflates one zlib stream into exactly `size` bytes: never more, whatever
// the stream says, and the output grows only as the stream delivers it.
Result<Bytes> InflateExactly(ByteView stream, std::size_t size);

}  // namespace marupeko
