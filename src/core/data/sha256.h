// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 (FIPS 180-4), for the digests a replay keeps of the files it
// carries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/data/bytes.h"

namespace marupeko {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(ByteView bytes);
// The digest as 64 lowercase hexadecimal digits.
std::string HexOf(const Sha256Digest& digest);

}  // namespace marupeko
