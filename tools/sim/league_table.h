// SPDX-License-Identifier: GPL-3.0-or-later
// The counts of a league, every character against every other, and what is
// made of them: the shares table, the ranking and the verdicts, and the
// small result file a shard writes and `merge` reads. Only whole numbers
// are kept, so counts summed in any order, over any number of workers or
// machines, give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "core/data/result.h"

namespace marupeko::sim {

// The races of one pair of characters, or of one block of them. Index 0 is
// the pair's first character (the one listed first), 1 the second.
struct PairCounts {
  std::int64_t races = 0;
  std::array<std::int64_t, 2> wins{};
  std::int64_t firstMoverWins = 0;  // wins of whoever sat as player 1
  std::int64_t turns = 0, turnsSquared = 0, gameMs = 0;
  std::array<std::int64_t, 2> forwardWalks{}, hungryWalks{};  // by character
  // The same races again with that character played by the person model.
  std::array<std::int64_t, 2> personRaces{}, personWins{}, aimedStops{}, personStops{};

  PairCounts& operator+=(const PairCounts& other);
  friend bool operator==(const PairCounts&, const PairCounts&) = default;
};

struct LeagueCharacter {
  std::string file;    // the file's own name, without its folder
  std::string name;    // from the file
  std::string digest;  // SHA-256 of the file: shards must play the same ones
  std::int32_t stamina = 0, spinInterval = 0, spinStep = 0, arrowRow = 0;
  friend bool operator==(const LeagueCharacter&, const LeagueCharacter&) = default;
};

// Races come in blocks; each block's chance is seeded from the league's
// seed, the pair and the block alone.
inline constexpr int kLeagueBlock = 50;  // swap pairs of races

struct LeagueTable {
  std::uint32_t seed = 1;
  int swapPairs = 0;  // a pair of characters plays 2 x swapPairs races
  bool person = false;
  std::string boardDigest;
  std::vector<LeagueCharacter> characters;
  std::vector<PairCounts> pairs;        // (0,1), (0,2) ... (1,2) ...
  std::vector<std::vector<bool>> done;  // by pair, the blocks played

  int Pairs() const { return int(characters.size() * (characters.size() - 1) / 2); }
  int Blocks() const { return (swapPairs + kLeagueBlock - 1) / kLeagueBlock; }
  // The swap pairs of races in block `block`: kLeagueBlock but the last.
  int BlockSize(int block) const;
  // The pair's index in `pairs`, for i < j.
  int PairIndex(int i, int j) const;
  // Sized for the characters, nothing played.
  void Clear();
  std::int64_t RacesPlayed() const;
  std::int64_t RacesPlanned() const { return std::int64_t(Pairs()) * 2 * swapPairs; }

  // The shares table, the first movers, the ranking and the verdicts.
  void Write(std::ostream& out) const;
};

// The seed of one block's chance.
std::uint32_t BlockSeed(std::uint32_t seed, int first, int second, int block);

// "A wins 58% ± 2: stronger than chance" and its like.
std::string Verdict(const std::string& name, std::int64_t wins, std::int64_t races);

// The result file of a shard (or of a whole run): what was played and its
// counts, as text.
std::string LeagueResultText(const LeagueTable& table);
Result<LeagueTable> ReadLeagueResult(const std::string& text);
// Adds `more` to `into`: the same league, no block twice.
Result<> MergeLeague(LeagueTable& into, const LeagueTable& more);

// The places a character may hold at 95%: from one below every character
// whose interval lies wholly above its own, to one above every character
// whose interval lies wholly below.
struct RankRange {
  int best = 1, worst = 1;
};
struct Standing {
  int character = 0;
  std::int64_t wins = 0, races = 0;
  RankRange rank;
};
std::vector<Standing> Ranking(const LeagueTable& table);

}  // namespace marupeko::sim
