// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/character_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto load = marupeko::ParseBoard(marupeko::ByteView(data, size));
  // A board that parses must have at most kMaxSquares squares; more stops the fuzzer with a trap.
  if (load.ok() && load.board.squares.size() > std::size_t(marupeko::kMaxSquares)) __builtin_trap();
  return 0;
}
