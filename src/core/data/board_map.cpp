// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/board_map.h"

#include <algorithm>

#include "core/data/cp932.h"

namespace marupeko {

std::int32_t SquareKindOf(const std::string& kindName) {
  for (std::int32_t kind = 1; kind < SquareKind::Other; ++kind)
    if (kindName == KindRow(kind).name) return kind;
  return SquareKind::Other;
}

namespace {

// Only the kinds whose landing computes with the value: the value of any
// other square is read and never used.
std::string ValueProblem(const Square& s) {
  const SquareEffect effect = KindRow(s.kind).effect;
  const bool counted = effect == SquareEffect::WalkBack || effect == SquareEffect::WalkOn ||
                       effect == SquareEffect::Feed;
  if (!counted || (s.value >= -kMaxSquareValue && s.value <= kMaxSquareValue)) return {};
  return "square " + std::to_string(s.index) + " has the value " + std::to_string(s.value) +
         "; a back, advance or stamina square's value is " + std::to_string(-kMaxSquareValue) +
         " to " + std::to_string(kMaxSquareValue);
}

}  // namespace

BoardReadResult ReadBoardMap(ByteView file) {
  BoardReadResult r;
  ByteReader in(file);
  const auto count = in.I32(0);
  if (!count) {
    r.problem = "the file is shorter than its 4-byte square count";
    return r;
  }
  r.squareCount = *count;
  if (*count > kMaxSquares) {
    r.problem = "the board has " + std::to_string(*count) + " squares; the game holds at most " +
                std::to_string(kMaxSquares);
    return r;
  }
  const std::size_t n = *count > 0 ? std::size_t(*count) : 0;  // a negative count reads nothing
  if (!in.Has(4, kMapRecordBytes * n)) {
    r.problem = "the file is " + std::to_string(file.size()) + " bytes; " + std::to_string(n) +
                " squares need " + std::to_string(4 + kMapRecordBytes * n);
    return r;
  }
  r.squares.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = 4 + kMapRecordBytes * i;  // the first 4 bytes are reserved
    Square& s = r.squares[i];
    s.index = std::int32_t(i);
    s.kindName =
        Cp932ToUtf8(FieldUpToNul(*in.Field(at + 4, kKindNameField), &s.kindNameTerminated));
    s.value = *in.I32(at + 34);
    s.text = Cp932ToUtf8(FieldUpToNul(*in.Field(at + 38, kSquareTextField), &s.textTerminated));
    // Kind names are ASCII, so comparing the decoded name is comparing the bytes.
    s.kind = SquareKindOf(s.kindName);
    if (std::string why = ValueProblem(s); !why.empty()) {
      r.problem = std::move(why);
      r.valueOutOfRange = true;
      r.squares.clear();
      return r;
    }
  }
  r.status = BoardStatus::Ok;
  return r;
}

Result<Bytes> WriteBoardMap(const std::vector<Square>& squares) {
  if (squares.size() > std::size_t(kMaxSquares))
    return Fail("a board holds at most " + std::to_string(kMaxSquares) + " squares, not " +
                std::to_string(squares.size()));
  ByteWriter w;
  w.I32(std::int32_t(squares.size()));
  for (std::size_t i = 0; i < squares.size(); ++i) {
    const Square& s = squares[i];
    const std::string label = "square " + std::to_string(i);
    const auto kindName = EncodeField(s.kindName, kKindNameField, label + " kind name");
    if (!kindName.ok()) return Fail(kindName.problem);
    const auto text = EncodeField(s.text, kSquareTextField, label + " text");
    if (!text.ok()) return Fail(text.problem);
    Square numbered = s;
    numbered.index = std::int32_t(i);
    numbered.kind = SquareKindOf(s.kindName);
    if (std::string why = ValueProblem(numbered); !why.empty()) return Fail(why);
    w.I32(0);
    w.FixedField(AsBytes(*kindName), kKindNameField);
    w.I32(s.value);
    w.FixedField(AsBytes(*text), kSquareTextField);
  }
  return w.Take();
}

namespace {

// What the board checks need of a square's kind: whether it walks the
// player back or on, or feeds it.
bool WalksBack(const Square& s) {
  return KindRow(s.kind).effect == SquareEffect::WalkBack;
}
bool WalksOn(const Square& s) {
  return KindRow(s.kind).effect == SquareEffect::WalkOn;
}

}  // namespace

std::int32_t FirstGoal(const std::vector<Square>& squares) {
  for (const Square& s : squares)
    if (s.kind == SquareKind::Goal1) return s.index;
  return -1;
}

namespace {

// Whether any sequence of digits brings a player from the square of the first
// turn to `goal`, for any character. Every walk the game can make is counted,
// and some it cannot, so that no board a race can be finished on is refused:
// - a turn's walk from square t covers 1 to 6 squares (a hungry player's 1 to
//   3), and one whose walker starts at 0 stamina or below ends after a
//   quarter step, on t itself;
// - an advance square of value v walks on 1 to max(v, 1) squares, a back
//   square of value v walks back 1 to v squares: the whole way, or as far as
//   the walker's stamina lasts;
// - a walk that reaches the goal ends the race for its walker.
// Empty when the goal can be reached; otherwise the reason, naming the
// furthest square a player can stand on, where every path turns back.
std::string GoalOutOfReach(const std::vector<Square>& squares, std::int32_t goal) {
  constexpr std::int32_t kFirstTurnSquare = 2;
  constexpr std::int32_t kLongestTurn = 6;
  std::vector<bool> landed(std::size_t(goal) + 1, false);
  std::vector<std::int32_t> pending;
  bool reached = false;
  auto land = [&](std::int64_t at) {
    if (at >= goal) {
      reached = true;
      return;
    }
    if (at < kFirstTurnSquare || landed[std::size_t(at)]) return;  // back squares are checked
    landed[std::size_t(at)] = true;
    pending.push_back(std::int32_t(at));
  };
  // The players stand on the square of the first turn without landing on it.
  for (std::int32_t k = 0; k <= kLongestTurn; ++k) land(kFirstTurnSquare + k);
  while (!pending.empty() && !reached) {
    const std::int32_t at = pending.back();
    pending.pop_back();
    const Square& s = squares[std::size_t(at)];
    if (WalksBack(s)) {
      for (std::int64_t k = 1; k <= s.value && at - k >= kFirstTurnSquare; ++k) land(at - k);
    } else if (WalksOn(s)) {
      const std::int64_t longest = std::min<std::int64_t>(std::max(s.value, 1), goal - at);
      for (std::int64_t k = 1; k <= longest; ++k) land(at + k);
    } else {
      for (std::int32_t k = 1; k <= kLongestTurn; ++k) land(std::int64_t(at) + k);
    }
  }
  if (reached) return {};
  std::int32_t furthest = kFirstTurnSquare;
  for (std::int32_t i = kFirstTurnSquare; i < goal; ++i)
    if (landed[std::size_t(i)]) furthest = i;
  const Square& turn = squares[std::size_t(furthest)];
  return "no sequence of digits brings a player to the \"goal1\" square " + std::to_string(goal) +
         ": every path turns back at square " + std::to_string(furthest) +
         (WalksBack(turn) ? " (a back square of value " + std::to_string(turn.value) + ")"
                          : std::string());
}

}  // namespace

std::vector<std::string> BoardPlayProblems(std::int32_t squareCount,
                                           const std::vector<Square>& squares) {
  std::vector<std::string> problems;
  // Players start on square 1 and the opening walks them to square 2; the
  // camera keeps the active player on the third of eight tiles, and the view
  // may never show the last square.
  constexpr std::int32_t kFirstTurnSquare = 2;
  constexpr std::int32_t kSquaresAfterGoal = 6;
  const std::int32_t goal = FirstGoal(squares);
  if (squareCount < 0 || std::size_t(squareCount) != squares.size()) {
    problems.push_back("the square count " + std::to_string(squareCount) + " is not usable");
    return problems;
  }
  if (goal < 0) {
    problems.push_back("there is no \"goal1\" square");
    return problems;
  }
  if (goal <= kFirstTurnSquare)
    problems.push_back("the \"goal1\" square " + std::to_string(goal) +
                       " lies where the players stand before the first turn; it must be square " +
                       std::to_string(kFirstTurnSquare + 1) + " or later");
  if (squareCount - 1 - goal < kSquaresAfterGoal)
    problems.push_back("the \"goal1\" square " + std::to_string(goal) + " is followed by " +
                       std::to_string(squareCount - 1 - goal) + " squares; the view needs " +
                       std::to_string(kSquaresAfterGoal));
  if (!problems.empty()) return problems;

  // Squares a player can stand on are 2 .. goal. Back and advance squares turn
  // a landing into another walk; follow each chain for a player who is fed and
  // one who is hungry (advance walks are halved, at least one square).
  auto landing = [&](std::int32_t at, bool hungry) {
    const Square& s = squares[std::size_t(at)];
    if (WalksBack(s)) return at - s.value;
    std::int32_t n = hungry ? s.value / 2 : s.value;
    n = std::max(n, 1);
    return std::int32_t(std::min<std::int64_t>(std::int64_t(at) + n, goal));
  };
  for (std::int32_t i = kFirstTurnSquare; i < goal; ++i) {
    const Square& s = squares[std::size_t(i)];
    if (!WalksBack(s)) continue;
    if (s.value < 1)
      problems.push_back("back square " + std::to_string(i) + " has the value " +
                         std::to_string(s.value) + "; it must be at least 1");
    else if (std::int64_t(i) - s.value < kFirstTurnSquare)
      problems.push_back("back square " + std::to_string(i) + " sends a player back " +
                         std::to_string(s.value) + " squares, below square " +
                         std::to_string(kFirstTurnSquare));
  }
  if (!problems.empty()) return problems;
  for (bool hungry : {false, true}) {
    for (std::int32_t start = kFirstTurnSquare; start < goal; ++start) {
      std::vector<bool> seen(std::size_t(goal) + 1, false);
      std::int32_t at = start;
      std::vector<std::int32_t> path;
      while (at < goal &&
             (WalksBack(squares[std::size_t(at)]) || WalksOn(squares[std::size_t(at)]))) {
        if (seen[std::size_t(at)]) {
          std::string loop;
          for (auto p : path) loop += (loop.empty() ? "" : " -> ") + std::to_string(p);
          problems.push_back(std::string("back and advance squares send a ") +
                             (hungry ? "hungry" : "fed") + " player round for ever: " + loop +
                             " -> " + std::to_string(at));
          return problems;
        }
        seen[std::size_t(at)] = true;
        path.push_back(at);
        at = landing(at, hungry);
      }
    }
  }
  if (const std::string unreachable = GoalOutOfReach(squares, goal); !unreachable.empty())
    problems.push_back(unreachable);
  return problems;
}

std::vector<std::string> BoardPlayNotes(const std::vector<Square>& squares) {
  std::vector<std::string> notes;
  for (const Square& s : squares) {
    if (KindRow(s.kind).effect != SquareEffect::Feed) continue;
    const std::string at =
        "stamina square " + std::to_string(s.index) + " has the value " + std::to_string(s.value);
    if (s.value < 0)
      notes.push_back(at +
                      ": a player it leaves at 0 or below without being hungry turns hungry on "
                      "the first quarter step of its next walk, which ends there, back on this "
                      "square");
    else if (s.value == 0)
      notes.push_back(at + ": it gives nothing, and a hungry player stays hungry");
  }
  return notes;
}

}  // namespace marupeko
