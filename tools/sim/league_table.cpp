// SPDX-License-Identifier: GPL-3.0-or-later
#include "league_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "balance.h"
#include "core/data/character_sheet.h"

namespace marupeko::sim {

namespace {

// First line of every result file; ReadLeagueResult rejects any text whose first line differs from
// it.
constexpr const char* kResultHeader = "marupeko-sim league result 1";

// snprintf cuts text that would not fit the 64 bytes, so the result is always a terminated string.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "52.3% (95% 49.1 to 55.4)"
std::string PercentWithInterval(std::int64_t hits, std::int64_t tries) {
  // No tries gives "no races" before any division.
  if (tries <= 0) return "no races";
  const Interval in = Wilson(hits, tries);
  return Format("%.1f%%", 100.0 * double(hits) / double(tries)) + " (95% " +
         Format("%.1f", 100 * in.low) + " to " + Format("%.1f", 100 * in.high) + ")";
}

// The interval's larger half, in points.
double HalfWidth(std::int64_t hits, std::int64_t tries) {
  // The larger of the two sides is used because a Wilson interval is not symmetric about the
  // share.
  const Interval in = Wilson(hits, tries);
  const double p = double(hits) / double(tries);
  return 100 * std::max(p - in.low, in.high - p);
}

// A, B ... Z, AA, AB ...: the characters' short names in the table.
std::string Label(int index) {
  // Traced: index 26 gives n = 27, so the last letter is 'A' (26 % 26 = 0), then n = 26 / 26 = 1
  // adds another 'A', giving "AA".
  std::string label;
  for (int n = index + 1; n > 0; n = (n - 1) / 26)
    label.insert(label.begin(), char('A' + (n - 1) % 26));
  return label;
}

// Padded to `width` characters on a terminal (UTF-8 lead bytes counted).
std::string Padded(const std::string& text, std::size_t width) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
  // once.
  const std::size_t shown = std::size_t(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
  // Text already as wide as the column gets one space anyway, so neighbouring cells never run
  // together.
  return shown >= width ? text + " " : text + std::string(width - shown, ' ');
}

// Tabs and line ends would break the result file's lines.
std::string OneField(std::string text) {
  // A character line uses tabs to bound the file and the name, and the reader splits the file into
  // lines.
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

// Finished blocks as comma-separated ranges: done = {1,1,1,0,1} gives "0-2,4"; with none done the
// result is "-", which ReadLeagueResult reads back as no blocks.
std::string BlockRanges(const std::vector<bool>& done) {
  std::string out;
  for (std::size_t b = 0; b < done.size();) {
    if (!done[b]) {
      ++b;
      continue;
    }
    std::size_t e = b;
    while (e + 1 < done.size() && done[e + 1]) ++e;
    out += (out.empty() ? "" : ",") + std::to_string(b) + (e > b ? "-" + std::to_string(e) : "");
    b = e + 1;
  }
  return out.empty() ? "-" : out;
}

// Visits every count of a pair in one fixed order, and operator+=, LeagueResultText and
// ReadLeagueResult all depend on that order; a count added or moved here changes the layout of a
// pair line in written files.
template <typename F>
void EachCount(PairCounts& c, F f) {
  f(c.races);
  for (auto* a : {&c.wins, &c.forwardWalks, &c.hungryWalks, &c.personRaces, &c.personWins,
                  &c.aimedStops, &c.personStops})
    for (std::int64_t& v : *a) f(v);
  f(c.firstMoverWins);
  f(c.turns);
  f(c.turnsSquared);
  f(c.gameMs);
}

}  // namespace

// other is copied because EachCount takes non-const counts; pointers into the copy are collected
// first, then added to this pair's counts in the same order.
PairCounts& PairCounts::operator+=(const PairCounts& other) {
  // The counts of both, walked in the same order.
  PairCounts copy = other;
  std::vector<std::int64_t*> theirs;
  EachCount(copy, [&theirs](std::int64_t& v) { theirs.push_back(&v); });
  std::size_t k = 0;
  EachCount(*this, [&](std::int64_t& v) { v += *theirs[k++]; });
  return *this;
}

int LeagueTable::BlockSize(int block) const {
  // Every block holds kLeagueBlock races except the last, which holds what is left of swapPairs.
  return std::min(kLeagueBlock, swapPairs - block * kLeagueBlock);
}

int LeagueTable::PairIndex(int i, int j) const {
  const int n = int(characters.size());
  // Position of pair (i, j), i < j, with the pairs listed row by row: for n = 4 the pairs (0,1)
  // (0,2) (0,3) (1,2) (1,3) (2,3) get 0 to 5, and (1,3) gives 4 - 1 + 1 = 4.
  return i * n - i * (i + 1) / 2 + (j - i - 1);
}

void LeagueTable::Clear() {
  // Needs characters and swapPairs set first; every count starts at zero, and every block starts
  // as not done.
  pairs.assign(std::size_t(Pairs()), PairCounts{});
  done.assign(std::size_t(Pairs()), std::vector<bool>(std::size_t(Blocks()), false));
}

std::int64_t LeagueTable::RacesPlayed() const {
  std::int64_t races = 0;
  for (const PairCounts& p : pairs) races += p.races;
  return races;
}

std::uint32_t BlockSeed(std::uint32_t seed, int first, int second, int block) {
  // splitmix64 over the four numbers: neighbouring blocks get unrelated seeds.
  std::uint64_t x = seed;
  // Each of the three numbers is xored in and then mixed, so the order matters: the pair (1, 2)
  // and the pair (2, 1) get different seeds.
  for (std::uint64_t v : {std::uint64_t(first), std::uint64_t(second), std::uint64_t(block)}) {
    x = (x ^ v) + 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
  }
  // Folds the high 32 bits into the low ones before truncating.
  return std::uint32_t(x ^ (x >> 32));
}

// The chance verdict comes from the interval and the guide remark from the share alone, so a share
// of 56% whose interval still holds 50% reads "within chance, above the 55% guide".
std::string Verdict(const std::string& name, std::int64_t wins, std::int64_t races) {
  if (races <= 0) return name + ": no races";
  const double share = double(wins) / double(races);
  const Interval in = Wilson(wins, races);
  std::string line = name + " wins " + Format("%.0f", 100 * share) + "% ± " +
                     Format("%.0f", std::max(1.0, std::round(HalfWidth(wins, races)))) + ": ";
  if (in.low > 0.5)
    line += "stronger than chance";
  else if (in.high < 0.5)
    line += "weaker than chance";
  else
    line += "within chance";
  if (share > 0.55)
    line += ", above the 55% guide";
  else if (share < 0.45)
    line += ", below the 45% guide";
  return line;
}

std::vector<Standing> Ranking(const LeagueTable& t) {
  const int n = int(t.characters.size());
  std::vector<Standing> s(static_cast<std::size_t>(n));
  // Each slot is tagged with its character before the sort reorders them.
  for (int c = 0; c < n; ++c) s[std::size_t(c)].character = c;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const PairCounts& p = t.pairs[std::size_t(t.PairIndex(i, j))];
      s[std::size_t(i)].wins += p.wins[0];
      s[std::size_t(j)].wins += p.wins[1];
      // Both characters of a pair take part in every one of its races, so each is credited
      // p.races.
      s[std::size_t(i)].races += p.races;
      s[std::size_t(j)].races += p.races;
    }
  for (Standing& a : s) {
    const Interval ia = Wilson(a.wins, a.races);
    int above = 0, below = 0;
    for (const Standing& b : s) {
      if (&a == &b) continue;
      const Interval ib = Wilson(b.wins, b.races);
      if (ib.low > ia.high) ++above;
      if (ib.high < ia.low) ++below;
    }
    // Best place is 1 plus the number of characters whose interval lies wholly above; worst is n
    // minus those wholly below: with n = 5, two above and one below, the place is 3 to 4.
    a.rank = {1 + above, n - below};
  }
  // Shares compared as fractions, so that equal ones keep the files' order.
  std::stable_sort(s.begin(), s.end(), [](const Standing& a, const Standing& b) {
    // Compares the shares by cross-multiplying, so equal shares compare equal: 3 of 6 and 5 of 10
    // both give 30 and keep their order.
    return a.wins * std::max<std::int64_t>(b.races, 1) >
           b.wins * std::max<std::int64_t>(a.races, 1);
  });
  return s;
}

void LeagueTable::Write(std::ostream& out) const {
  const int n = int(characters.size());
  out << "league: " << n << " characters, " << Pairs() << " pairs, seed " << seed << "\n";
  out << "races: " << RacesPlayed() << " of " << RacesPlanned() << " (" << 2 * swapPairs
      << " a pair: each race again with the seats changed)\n";
  // Shares and intervals below come only from the races counted so far.
  if (RacesPlayed() < RacesPlanned()) out << "incomplete: the shares are of the races played\n";

  // Per character, the numbers that explain a share.
  std::vector<std::array<std::int64_t, 2>> hunger(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // Hungry and forward walks per character are collected exactly as in the picture, for the
      // character lines.
      const PairCounts& p = pairs[std::size_t(PairIndex(i, j))];
      for (int k = 0; k < 2; ++k) {
        auto& h = hunger[std::size_t(k ? j : i)];
        h[0] += p.hungryWalks[std::size_t(k)];
        h[1] += p.forwardWalks[std::size_t(k)];
      }
    }
  out << "\ncharacters:\n";
  for (int c = 0; c < n; ++c) {
    const LeagueCharacter& ch = characters[std::size_t(c)];
    const double stay = DigitStayMs(ch.spinInterval, ch.spinStep);
    const auto& h = hunger[std::size_t(c)];
    out << "  " << Label(c) << "  " << ch.name << " (" << ch.file << "): stamina " << ch.stamina
        << ", reel " << ch.spinInterval << " ms x " << ch.spinStep << " rows, "
        << Format("%.0f", stay) << " ms a digit ("
        << (PersonCanAim(ch.spinInterval, ch.spinStep, ch.arrowRow) ? "a person can aim"
                                                                    : "too fast to aim")
        << "), arrow row " << ch.arrowRow << ", hungry walks "
        << Format("%.1f%%", h[1] ? 100.0 * double(h[0]) / double(h[1]) : 0.0) << " (" << h[0]
        << " of " << h[1] << ")\n";
  }

  out << "\nshares: the row's wins against the column, in %, ± the 95% interval\n";
  const std::size_t width = 13;
  out << Padded("", 4);
  // The last column is not padded, so no line ends in spaces.
  for (int c = 0; c < n; ++c) out << (c + 1 < n ? Padded(Label(c), width) : Label(c));
  out << "\n";
  for (int r = 0; r < n; ++r) {
    out << Padded(Label(r), 4);
    for (int c = 0; c < n; ++c) {
      std::string cell = "-";
      if (r != c) {
        const PairCounts& p = pairs[std::size_t(PairIndex(std::min(r, c), std::max(r, c)))];
        // Same seat rule as PairIndex: the row's wins are wins[0] when it is the lower index.
        const std::int64_t wins = p.wins[r < c ? 0 : 1];
        if (p.races > 0)
          cell = Format("%.1f", 100.0 * double(wins) / double(p.races)) + " ±" +
                 Format("%.1f", HalfWidth(wins, p.races));
        else
          cell = "?";
      }
      out << (c + 1 < n ? Padded(cell, width) : cell);
    }
    out << "\n";
  }
  std::int64_t first = 0, all = 0, turns = 0, turnsSq = 0, gameMs = 0;
  for (const PairCounts& p : pairs) {
    first += p.firstMoverWins;
    all += p.races;
    turns += p.turns;
    turnsSq += p.turnsSquared;
    gameMs += p.gameMs;
  }
  out << "first mover: " << PercentWithInterval(first, all) << "\n";
  if (all > 0) {
    const double mean = double(turns) / double(all);
    // Sample standard deviation from running sums, (Σt² − N·mean²)/(N − 1), floored at 0 against
    // rounding: turns of 3 and 5 give sums 8 and 34, mean 4, (34 − 32)/1 = 2, and sd ≈ 1.41.
    const double sd = all > 1
                          ? std::sqrt(std::max(0.0, (double(turnsSq) - double(all) * mean * mean) /
                                                        double(all - 1)))
                          : 0.0;
    out << "turns: mean " << Format("%.2f", mean) << ", sd " << Format("%.2f", sd)
        << "; game time a race: " << Format("%.1f", double(gameMs) / double(all) / 1000) << " s\n";
  }

  out << "\nranking: share of all its races (95% interval), and the places it may hold at 95%\n";
  int place = 0;
  // Ranking is computed here and again for the verdicts, both times from the same counts.
  for (const Standing& s : Ranking(*this)) {
    const LeagueCharacter& ch = characters[std::size_t(s.character)];
    out << "  " << ++place << ". " << Label(s.character) << "  " << ch.name << "  "
        << PercentWithInterval(s.wins, s.races) << "  place "
        << (s.rank.best == s.rank.worst
                ? std::to_string(s.rank.best)
                : std::to_string(s.rank.best) + " to " + std::to_string(s.rank.worst))
        << "\n";
  }

  out << "\nverdicts (guide: 45% to 55% is balanced):\n";
  for (const Standing& s : Ranking(*this))
    out << "  " << Verdict(characters[std::size_t(s.character)].name, s.wins, s.races) << "\n";

  if (person) {
    out << "\nperson model (the character played by a person against the computer; reaction "
        << kPersonReactionMs << " ms):\n";
    for (int c = 0; c < n; ++c) {
      std::int64_t races = 0, wins = 0, aimed = 0, stops = 0;
      for (int o = 0; o < n; ++o) {
        if (o == c) continue;
        const PairCounts& p = pairs[std::size_t(PairIndex(std::min(c, o), std::max(c, o)))];
        // Index of c's seat in each pair, as in the matrix.
        const std::size_t k = c < o ? 0 : 1;
        races += p.personRaces[k];
        wins += p.personWins[k];
        aimed += p.aimedStops[k];
        stops += p.personStops[k];
      }
      out << "  " << Label(c) << "  " << characters[std::size_t(c)].name << "  "
          << PercentWithInterval(wins, races) << ", aimed " << aimed << " of " << stops
          << " stops\n";
      // Characters that never played as a person show only their "no races" share.
      if (races > 0)
        out << "    " << Verdict(characters[std::size_t(c)].name + " as a person", wins, races)
            << "\n";
    }
  }
}

// Writes the header, the settings, one line per character, then one line per pair (i < j) with its
// finished blocks and every count in EachCount order; ReadLeagueResult reads this layout back.
std::string LeagueResultText(const LeagueTable& t) {
  std::ostringstream o;
  o << kResultHeader << "\n";
  o << "seed " << t.seed << "\nraces " << t.swapPairs << "\nperson " << (t.person ? 1 : 0)
    << "\nboard " << t.boardDigest << "\n";
  for (const LeagueCharacter& c : t.characters)
    o << "character " << c.digest << " " << c.stamina << " " << c.spinInterval << " " << c.spinStep
      << " " << c.arrowRow << "\t" << OneField(c.file) << "\t" << OneField(c.name) << "\n";
  const int n = int(t.characters.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const int k = t.PairIndex(i, j);
      // A copy, because EachCount needs counts it may change.
      PairCounts counts = t.pairs[std::size_t(k)];
      o << "pair " << i << " " << j << " " << BlockRanges(t.done[std::size_t(k)]);
      EachCount(counts, [&o](std::int64_t& v) { o << " " << v; });
      o << "\n";
    }
  return o.str();
}

// Settings lines may come in any order before the pairs, and a repeated one overwrites the earlier
// value.
Result<LeagueTable> ReadLeagueResult(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kResultHeader) return Fail("not a league result file");
  LeagueTable t;
  int lineNo = 1;
  bool sized = false;
  auto bad = [&lineNo](const std::string& why) {
    return Fail("line " + std::to_string(lineNo) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "seed") {
      words >> t.seed;
    } else if (key == "races") {
      words >> t.swapPairs;
      // The range is checked only when the number was read; a failed read is caught by the check
      // at the end of the loop.
      if (words && (t.swapPairs < 1 || t.swapPairs > 100'000'000)) return bad("races out of range");
    } else if (key == "person") {
      int p = 0;
      words >> p;
      t.person = p != 0;
    } else if (key == "board") {
      words >> t.boardDigest;
    } else if (key == "character") {
      // The first pair line fixes the table's size, so a later character would not fit it.
      if (sized) return bad("a character after the pairs");
      LeagueCharacter c;
      words >> c.digest >> c.stamina >> c.spinInterval >> c.spinStep >> c.arrowRow;
      const std::size_t tab = line.find('\t');
      // The file is the text between the first two tabs and the name is everything after the
      // second, so a name may contain spaces.
      const std::size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
      if (!words || tab2 == std::string::npos) return bad("a character line not understood");
      c.file = line.substr(tab + 1, tab2 - tab - 1);
      c.name = line.substr(tab2 + 1);
      t.characters.push_back(std::move(c));
      if (t.characters.size() > 1000) return bad("too many characters");
    } else if (key == "pair") {
      // The first pair line sizes pairs and done through Clear, using the characters and races
      // read so far.
      if (!sized) {
        if (t.characters.size() < 2 || t.swapPairs < 1) return bad("a pair before the league");
        t.Clear();
        sized = true;
      }
      int i = -1, j = -1;
      std::string blocks;
      words >> i >> j >> blocks;
      const int n = int(t.characters.size());
      // Only i < j < n is accepted, which is the only range PairIndex covers.
      if (!words || i < 0 || j <= i || j >= n) return bad("a pair line not understood");
      const int k = t.PairIndex(i, j);
      std::vector<bool>& done = t.done[std::size_t(k)];
      if (blocks != "-") {
        std::istringstream ranges(blocks);
        for (std::string range; std::getline(ranges, range, ',');) {
          int a = -1, b = -1;
          char dash = 0;
          std::istringstream r(range);
          r >> a;
          b = a;
          // A range is "a" or "a-b"; any single character between the two numbers is taken as the
          // dash.
          if (r >> dash) r >> b;
          // The check for the end of input means nothing may follow a range, and b must fall
          // within the pair's blocks.
          if (!r.eof() || a < 0 || b < a || b >= int(done.size()))
            return bad("blocks not understood");
          for (int x = a; x <= b; ++x) done[std::size_t(x)] = true;
        }
      }
      PairCounts& counts = t.pairs[std::size_t(k)];
      // Counts are read back in EachCount order, the order in which LeagueResultText wrote them.
      EachCount(counts, [&words](std::int64_t& v) { words >> v; });
      if (!words) return bad("counts missing");
    } else if (!key.empty()) {
      return bad("unknown line '" + key + "'");
    }
    // Pair lines check their own reads above; an empty line also leaves words failed and is
    // rejected here.
    if (!words && key != "pair") return bad("a value not understood");
  }
  // A file with settings and characters but no pair lines is rejected.
  if (!sized) return Fail("no pairs: the file ends early");
  return t;
}

Result<> MergeLeague(LeagueTable& into, const LeagueTable& more) {
  // An empty table takes the first result whole, so merging can start from a default LeagueTable.
  if (into.characters.empty()) {
    into = more;
    return {};
  }
  if (more.seed != into.seed || more.swapPairs != into.swapPairs || more.person != into.person)
    return Fail("another league: its seed, races or person model differ");
  if (more.boardDigest != into.boardDigest) return Fail("another league: played on another board");
  if (more.characters.size() != into.characters.size())
    return Fail("another league: other characters");
  for (std::size_t c = 0; c < more.characters.size(); ++c)
    if (more.characters[c].digest != into.characters[c].digest)
      return Fail("another league: character " + std::to_string(c + 1) + " (" +
                  more.characters[c].file + ") is another file");
  // Overlaps are all checked before anything is added, so a failed merge leaves into unchanged;
  // the matching characters and swapPairs checked above give both tables the same pair and block
  // counts.
  for (std::size_t k = 0; k < more.pairs.size(); ++k)
    for (std::size_t b = 0; b < more.done[k].size(); ++b)
      if (more.done[k][b] && into.done[k][b]) return Fail("a block of races is in two results");
  for (std::size_t k = 0; k < more.pairs.size(); ++k) {
    // Counts add, and the done marks combine as a union.
    into.pairs[k] += more.pairs[k];
    for (std::size_t b = 0; b < more.done[k].size(); ++b)
      if (more.done[k][b]) into.done[k][b] = true;
  }
  return {};
}

}  // namespace marupeko::sim
