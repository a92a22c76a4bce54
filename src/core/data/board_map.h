// SPDX-License-Identifier: GPL-3.0-or-later
// The board map file (map.ybd): a row of squares, each with a kind name, a
// value and a text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/result.h"
#include "core/data/square_kinds.h"

namespace marupeko {

inline constexpr std::int32_t kMaxSquares = 120;
// The value of a back, advance or stamina square lies within
// ±kMaxSquareValue: far beyond any walk along 120 squares or any stamina a
// race uses, and small enough that the race's arithmetic on it cannot
// overflow. Other squares' values are never computed with and stay free.
inline constexpr std::int32_t kMaxSquareValue = 1'000'000;
inline constexpr std::size_t kMapRecordBytes = 238;
inline constexpr std::size_t kKindNameField = 30;
inline constexpr std::size_t kSquareTextField = 200;

// The kind (kSquareKinds) a kind name stands for: byte for byte,
// case-sensitive; any name no row has is SquareKind::Other.
std::int32_t SquareKindOf(const std::string& kindName);

struct Square {
  std::int32_t index = 0;
  std::string kindName;  // UTF-8
  std::int32_t value = 0;
  std::string text;  // UTF-8
  std::int32_t kind = SquareKind::Other;
  bool kindNameTerminated = true;
  bool textTerminated = true;
};

enum class BoardStatus { Ok, Malformed };

struct BoardReadResult {
  BoardStatus status = BoardStatus::Malformed;
  std::string problem;
  std::int32_t squareCount = 0;  // as the file says; squares.size() when positive
  bool valueOutOfRange = false;  // refused for a square's value
  std::vector<Square> squares;
  bool ok() const { return status == BoardStatus::Ok; }
};

BoardReadResult ReadBoardMap(ByteView file);

// `index` and `kind` of the squares are not written: the file holds kind names.
Result<Bytes> WriteBoardMap(const std::vector<Square>& squares);

// The reasons why a race could never end on this board (or never show it);
// empty for a playable board. Checked on top of a successful read.
std::vector<std::string> BoardPlayProblems(std::int32_t squareCount,
                                           const std::vector<Square>& squares);

// Squares a race can be played with but that are probably not what the maker
// meant: a stamina square of negative value or of 0.
std::vector<std::string> BoardPlayNotes(const std::vector<Square>& squares);

// The first "goal1" square, or -1.
std::int32_t FirstGoal(const std::vector<Square>& squares);

}  // namespace marupeko
