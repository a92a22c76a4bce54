// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <limits>

#include "core/data/board_map.h"
#include "core/data/character_file.h"
#include "ok.h"

namespace marupeko {
namespace {

// Only the kind name, value and text are set; the index and the kind are left for the reader to
// fill in.
Square Sq(std::string kind, std::int32_t value = 0, std::string text = {}) {
  Square s;
  s.kindName = std::move(kind);
  s.value = value;
  s.text = std::move(text);
  return s;
}

// A playable board: goal on square 12, six squares after it.
std::vector<Square> PlayableSquares() {
  // Nineteen squares in all: start2 and start1 on squares 0 and 1, normal squares 2 to 11, goal1
  // on 12 and six goal2 squares after it.
  std::vector<Square> b = {Sq("start2"), Sq("start1")};
  for (int i = 2; i < 12; ++i) b.push_back(Sq("normal"));
  b.push_back(Sq("goal1", 0, "ゴール！"));
  for (int i = 0; i < 6; ++i) b.push_back(Sq("goal2"));
  return b;
}

// Writing then reading puts both the writer and the reader under each test.
BoardReadResult RoundTrip(const std::vector<Square>& squares) {
  const auto w = WriteBoardMap(squares);
  EXPECT_TRUE(Ok(w));
  return ReadBoardMap(*w);
}

TEST(Board, KindComesFromTheNameByteForByte) {
  // The match is exact: a change of case, a trailing space or the empty name all fall back to 11.
  const std::vector<std::pair<std::string, std::int32_t>> table = {
      {"modoru", 1},    {"HPup", 2},    {"slotchange", 3}, {"normal", 4}, {"yasumi", 5},
      {"susume", 6},    {"start1", 7},  {"start2", 8},     {"goal1", 9},  {"goal2", 10},
      {"MasuBase", 11}, {"Normal", 11}, {"normal ", 11},   {"", 11},      {"hpup", 11},
  };
  for (const auto& [name, kind] : table) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SquareKindOf(name), kind);
  }
}

TEST(Board, RoundTripKeepsKindNamesValuesAndTexts) {
  std::vector<Square> squares = PlayableSquares();
  squares[3] = Sq("modoru", -7, "ざんねん、もどる");
  // The text field is 200 bytes, so 199 characters plus a NUL is the longest text that fits; 200
  // is refused below.
  squares[4] = Sq("whatever", 1234567, std::string(199, 'x'));
  const auto r = RoundTrip(squares);
  ASSERT_TRUE(Ok(r));
  ASSERT_EQ(r.squareCount, std::int32_t(squares.size()));
  for (std::size_t i = 0; i < squares.size(); ++i) {
    EXPECT_EQ(r.squares[i].index, std::int32_t(i));
    EXPECT_EQ(r.squares[i].kindName, squares[i].kindName);
    EXPECT_EQ(r.squares[i].value, squares[i].value);
    EXPECT_EQ(r.squares[i].text, squares[i].text);
    EXPECT_EQ(r.squares[i].kind, SquareKindOf(squares[i].kindName));
  }
}

TEST(Board, ZeroOrNegativeCountsReadNoSquaresAndFieldsWithoutANulReadToTheirEnd) {
  ByteWriter zero;
  // A file that holds only the count, 4 bytes, is a valid empty board.
  zero.I32(0);
  auto r = ReadBoardMap(zero.Take());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.squareCount, 0);

  ByteWriter negative;
  negative.I32(-3);
  r = ReadBoardMap(negative.Take());
  EXPECT_TRUE(r.ok());  // reads no records; the play check refuses it
  EXPECT_EQ(r.squareCount, -3);
  EXPECT_TRUE(r.squares.empty());

  // A board of one square is the 4-byte count followed by one 238-byte record, whose text field
  // starts at record offset 38.
  auto bytes = *WriteBoardMap({Sq("normal", 5, "a")});
  // Reserved field and bytes after the NUL are not used.
  bytes[4] = 0xAB;
  bytes[4 + 38 + 3] = 'z';
  // A text field without a NUL is read to its end; so is the kind name.
  std::fill(bytes.begin() + 4 + 38, bytes.end(), std::uint8_t('t'));
  r = ReadBoardMap(bytes);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.squares[0].text, std::string(200, 't'));
  EXPECT_FALSE(r.squares[0].textTerminated);
  EXPECT_EQ(r.squares[0].kind, SquareKind::Normal);
}

TEST(Board, RefusesCountsAboveCapacityAndShortFiles) {
  ByteWriter big;
  // 121 is one above the capacity the writer also refuses below.
  big.I32(121);
  EXPECT_FALSE(ReadBoardMap(big.Take()).ok());
  const auto bytes = *WriteBoardMap(PlayableSquares());
  // The cuts fall short of the count (0 and 3), end after the first of 19 records (4 + 238), or
  // cut the last record by a byte; each is refused whole, with no squares kept.
  for (std::size_t len : {std::size_t(0), std::size_t(3), std::size_t(4 + 238), bytes.size() - 1}) {
    SCOPED_TRACE(len);
    const auto r = ReadBoardMap(ByteView(bytes).first(len));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.problem.empty());
    EXPECT_TRUE(r.squares.empty());
  }
  std::vector<Square> tooMany(121, Sq("normal"));
  EXPECT_FALSE(WriteBoardMap(tooMany).ok());
  EXPECT_FALSE(WriteBoardMap({Sq("normal", 0, std::string(200, 'x'))}).ok());
  EXPECT_FALSE(WriteBoardMap({Sq(std::string(30, 'k'))}).ok());
}

// Bounded where a board is read (the game, the tools, a replay's board) and
// written: the race's arithmetic on a value past the bound would overflow.
TEST(Board, SquareValuesAreBoundedWhereverABoardIsReadOrWritten) {
  struct Case {
    const char* kind;
    std::int32_t value;
    bool ok;
  };
  // The expected message puts the bound at 1000000, so the cases sit one on either side of it at
  // each sign.
  const Case cases[] = {
      {"susume", kMaxSquareValue, true},
      {"susume", -kMaxSquareValue, true},
      {"susume", kMaxSquareValue + 1, false},
      {"susume", -kMaxSquareValue - 1, false},
      {"susume", 1'073'741'825, false},
      {"HPup", std::numeric_limits<std::int32_t>::min(), false},
      // A value no landing computes with is anything.
      {"normal", 1'073'741'825, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.value));
    std::vector<Square> squares = PlayableSquares();
    // The square is written with value 0 and its value patched into the bytes afterwards, so that
    // ParseBoard sees values the writer would refuse.
    squares[5] = Sq(c.kind);
    Bytes bytes = *WriteBoardMap(squares);
    for (int i = 0; i < 4; ++i)
      bytes[4 + 238 * 5 + 34 + std::size_t(i)] = std::uint8_t(std::uint32_t(c.value) >> (8 * i));
    const BoardLoad load = ParseBoard(bytes);
    EXPECT_EQ(load.ok(), c.ok) << load.problem;
    squares[5].value = c.value;
    // The writer must accept or refuse the same values as the loader.
    EXPECT_EQ(WriteBoardMap(squares).ok(), c.ok);
    if (c.ok) continue;
    EXPECT_EQ(load.fault, Fault::SquareValue);
    EXPECT_EQ(load.problem,
              "square 5 has the value " + std::to_string(c.value) +
                  "; a back, advance or stamina square's value is -1000000 to 1000000");
  }
}

TEST(Board, PlayCheckFindsBoardsARaceCouldNeverFinishOn) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Square>&)> change;
    const char* expectedWord;  // nullptr: playable
  };
  const std::vector<Case> cases = {
      {"playable", [](auto&) {}, nullptr},
      {"no goal1", [](auto& b) { b[12] = Sq("goal2"); }, "no \"goal1\""},
      {"goal too near the end", [](auto& b) { b.pop_back(); }, "followed by 5"},
      {"goal on the square of the first turn",
       [](auto& b) {
         b[12] = Sq("normal");
         b[2] = Sq("goal1");
       },
       "first turn"},
      {"back square of value 0", [](auto& b) { b[5] = Sq("modoru", 0); }, "at least 1"},
      {"back square below square 2", [](auto& b) { b[5] = Sq("modoru", 4); }, "below square 2"},
      {"back square exactly to square 2", [](auto& b) { b[5] = Sq("modoru", 3); }, nullptr},
      {"back square after the goal is never landed on", [](auto& b) { b[14] = Sq("modoru", 99); },
       nullptr},
      {"back and advance in a circle",
       [](auto& b) {
         // Square 4 advances to 7 and square 7 goes back to 4, so a player landing on either
         // square never leaves the pair.
         b[4] = Sq("susume", 3);
         b[7] = Sq("modoru", 3);
       },
       "round for ever"},
      {"a circle only a hungry player walks",
       [](auto& b) {
         // Only a hungry player's shorter advance from square 4 ends on square 6, whose back move
         // returns it to 4; a fed player's advance from 4 ends on 9.
         b[4] = Sq("susume", 5);
         b[6] = Sq("modoru", 2);
       },
       "hungry"},
      {"advance of value 0 still walks one square", [](auto& b) { b[4] = Sq("susume", 0); },
       nullptr},
      {"advance past the goal stops at the goal", [](auto& b) { b[10] = Sq("susume", 50); },
       nullptr},
      // No digit from 1 to 6 passes square 8: every square a walk from 2
      // reaches sends the player back to 2.
      {"squares 3 to 11 all send a player back to square 2",
       [](auto& b) {
         // Square i goes back i - 2, so each of squares 3 to 11 returns the player to square 2;
         // from 2 a digit of 6 reaches only square 8.
         for (int i = 3; i <= 11; ++i) b[std::size_t(i)] = Sq("modoru", i - 2);
       },
       "every path turns back at square 8 (a back square of value 6)"},
      {"the goal beyond a wall of back squares that no advance square jumps",
       [](auto& b) {
         // Square i goes back 3, so squares 6 to 11 form a wall six squares deep that no single
         // digit crosses from square 5 or below; the advance from square 3 only reaches 5.
         for (int i = 6; i <= 11; ++i) b[std::size_t(i)] = Sq("modoru", 3);
         b[3] = Sq("susume", 2);
       },
       "every path turns back at square 11 (a back square of value 3)"},
      // A fed player's advance walk ends on a back square; only a hungry one
      // (half as far) or one whose stamina runs out on the way stops short.
      {"only a hungry player's shorter advance walk gets on",
       [](auto& b) {
         // A fed player's advance from square 8 ends on 11, which sends it back to 2, as square 10
         // does; the shorter walk can stop on normal square 9, from which the goal is in reach.
         for (int i = 3; i <= 7; ++i) b[std::size_t(i)] = Sq("modoru", i - 2);
         b[8] = Sq("susume", 3);
         b[10] = Sq("modoru", 8);
         b[11] = Sq("modoru", 9);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto squares = PlayableSquares();
    c.change(squares);
    const auto r = RoundTrip(squares);
    ASSERT_TRUE(r.ok());
    // The count is passed separately from the squares, which lets a negative count that read no
    // squares still be judged.
    const auto problems = BoardPlayProblems(r.squareCount, r.squares);
    if (!c.expectedWord) {
      EXPECT_TRUE(problems.empty()) << problems.front();
    } else {
      ASSERT_FALSE(problems.empty());
      // Only the first problem is matched, by a word or phrase from it.
      EXPECT_NE(problems.front().find(c.expectedWord), std::string::npos) << problems.front();
    }
  }
  // A negative stamina square is played, and noted.
  auto squares = PlayableSquares();
  EXPECT_TRUE(BoardPlayNotes(squares).empty());
  // A negative stamina value is not a problem that stops play, only a note.
  squares[5] = Sq("HPup", -3);
  const auto r = RoundTrip(squares);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(BoardPlayProblems(r.squareCount, r.squares).empty());
  const auto notes = BoardPlayNotes(r.squares);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("stamina square 5 has the value -3"), std::string::npos) << notes[0];
  // So is one of 0: a hungry player fed at 0 crawls a quarter square a turn.
  squares[5] = Sq("HPup", 0);
  const auto zero = BoardPlayNotes(RoundTrip(squares).squares);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_NE(zero[0].find("stamina square 5 has the value 0: it gives nothing"), std::string::npos)
      << zero[0];

  // The game's loader refuses the board as check does, with the same words.
  std::vector<Square> endless = PlayableSquares();
  // The same endless board as the case above, sent through the game's loader.
  for (int i = 3; i <= 11; ++i) endless[std::size_t(i)] = Sq("modoru", i - 2);
  const BoardLoad load = ParseBoard(*WriteBoardMap(endless));
  EXPECT_EQ(load.status, LoadStatus::Refused);
  EXPECT_EQ(load.fault, Fault::Unplayable);
  EXPECT_NE(load.problem.find("no sequence of digits brings a player to the \"goal1\" square 12"),
            std::string::npos)
      << load.problem;

  ByteWriter negative;
  negative.I32(-1);
  // A negative count passes the reader with no squares, as tested above, but the loader refuses
  // it.
  EXPECT_EQ(ParseBoard(negative.Take()).status, LoadStatus::Refused);
}

}  // namespace
}  // namespace marupeko
