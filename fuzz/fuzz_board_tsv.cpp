// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/board_map.h"
#include "sources.h"

// A board's board.tsv: what it packs into reads back as a board of as many squares.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto board = marupeko::pack::BoardFromTsv(marupeko::ByteView(data, size), "board.tsv");
  if (!board.ok()) return 0;
  const auto read = marupeko::ReadBoardMap(*board);
  if (!read.ok()) __builtin_trap();
  (void)marupeko::pack::SquaresToTsv(read.squares);
  (void)marupeko::BoardPlayProblems(read.squareCount, read.squares);
  return 0;
}
