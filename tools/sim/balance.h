// SPDX-License-Identifier: GPL-3.0-or-later
// The balance figures of a run of the simulator: win shares with their 95%
// margins, the same races with the characters changing seats, and where on
// the board races are won and lost. Plain C++: the picture of them is drawn
// in report_picture.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/data/roles.h"
#include "core/race/session.h"
#include "report_figures.h"

namespace marupeko {
class Game;
struct CharacterLoad;
}  // namespace marupeko

namespace marupeko::sim {

// A share's 95% Wilson score interval.
struct Interval {
  double low = 0, high = 0;
  bool Contains(double p) const { return low <= p && p <= high; }
};
Interval Wilson(std::int64_t hits, std::int64_t tries);

// The kinds of square, 1 to SquareKind::Other, as the transcript names them.
inline constexpr int kKinds = kSquareKindCount;

// What the report says of a character besides its wins.
struct CharacterNumbers {
  std::string name, file;
  std::int32_t stamina = 0, spinInterval = 0, spinStep = 0, arrowRow = 0;
};

struct BalanceFigures {
  int races = 0;
  std::array<CharacterNumbers, 2> characters;  // player 1's own first
  int person = 0;                              // the side the person model plays, or 0
  std::array<int, 2> seatWins{};               // by seat: player 1 moves first
  // --swap: races come in pairs from the same chance, the second with the
  // characters in each other's seats. By character: 0 is player 1's own.
  bool swapped = false;
  std::array<int, 2> characterWins{};
  std::array<std::string, 2> characterFiles;

  std::vector<std::int32_t> squareKinds;       // the board, square by square
  std::vector<std::int64_t> landings;          // walks that ended on each square
  std::array<std::int64_t, kKinds + 1> met{};  // landings by kind, [kind]
  std::array<std::int64_t, 2> forwardWalks{};  // walks on the reel's digit, by seat
  std::array<std::int64_t, 2> hungryWalks{};   // of them, started hungry (halved)
  // With --swap, the same two by character.
  std::array<std::int64_t, 2> characterForwardWalks{}, characterHungryWalks{};
  std::vector<int> turns;            // per race, both players' together
  std::vector<std::int64_t> gameMs;  // per race, game time from its start

  // As 'key: value' lines, after the simulator's own.
  void Write(std::ostream& out) const;
};

// The figures of the balance picture, with what it shows the squares with:
// the tile file `tiles` and the game's tile for each kind of square, and
// back again in the program that draws it.
ReportFigures BalanceReport(const BalanceFigures& figures, const std::string& tiles,
                            const TileRoleTable& roles);
BalanceFigures BalanceFromReport(const ReportFigures& report);

// Counts a run's figures from the race it watches.
class BalanceObserver : public RaceObserver {
 public:
  // Reads the board from `game`; with --swap, changes the seats on it
  // between races.
  explicit BalanceObserver(Game& game);

  // --swap with these two characters, player 1's and player 2's; `files`
  // name them in the report.
  void SwapSeats(const CharacterLoad& first, const CharacterLoad& second,
                 const std::array<std::string, 2>& files);

  // Before race `race` (from 1) starts, with no race running. With --swap
  // every even race is the odd one before it played again: chance is put
  // back as it stood when that one started and the characters change seats;
  // the odd ones put them back.
  void BeginRace(int race);
  const BalanceFigures& Figures() const { return figures_; }
  BalanceFigures& Figures() { return figures_; }

  void RaceStarted(const RaceStart& start) override;
  void SlotOpened(int player) override;
  void Landed(const LandingEvent& landing, const RaceState& race) override;
  void ResultShown(int winner, std::int64_t gameMs) override;
  void ReelStopped(const ReelStop& stop, const RaceState& race) override;

 private:
  Game& game_;
  BalanceFigures figures_;
  std::array<const CharacterLoad*, 2> characters_{};
  bool seatsChanged_ = false;
  int turns_ = 0;
  std::int64_t startMs_ = 0;
  std::array<bool, 2> hungryAtStop_{};
};

}  // namespace marupeko::sim
