// SPDX-License-Identifier: GPL-3.0-or-later
#include "balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <ostream>

#include "core/data/board_map.h"
#include "core/race/game.h"
#include "core/race/messages.h"
#include "core/race/roster.h"

namespace marupeko::sim {

namespace {

// A two-sided 95% interval leaves 2.5% of chance beyond each end, so it takes the normal quantile
// of 97.5%.
constexpr double kZ = 1.959963984540054;  // the normal quantile of 97.5%

// Formats with the number of decimals given at run time, e.g. Fixed(2.5, 2) gives "2.50".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Numbers separated by single spaces with none before the first, e.g. {3, 7} gives "3 7" and an
// empty list gives "".
template <typename T>
std::string Joined(const T& numbers) {
  std::string text;
  for (const auto n : numbers) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  return text;
}

// Turns the long long numbers a report hands back into the element type of the figure they fill,
// one element at a time.
template <typename T>
std::vector<T> Cast(const std::vector<long long>& numbers) {
  return std::vector<T>(numbers.begin(), numbers.end());
}

template <typename T>
double Mean(const std::vector<T>& values) {
  // An empty list gives 0, so a run with no races prints 0.00 rather than dividing by zero.
  if (values.empty()) return 0;
  return double(std::accumulate(values.begin(), values.end(), 0.0)) / double(values.size());
}

// The sample's standard deviation (n - 1); 0 for fewer than two.
template <typename T>
double Spread(const std::vector<T>& values) {
  // E.g. {2, 4}: the mean is 3, the squares sum to 2, and sqrt(2 / 1) gives 1.41.
  if (values.size() < 2) return 0;
  const double mean = Mean(values);
  double sum = 0;
  for (const T& v : values) sum += (double(v) - mean) * (double(v) - mean);
  return std::sqrt(sum / double(values.size() - 1));
}

// "0.5312 (95% 0.5003 to 0.5619)"
std::string Share(std::int64_t hits, std::int64_t tries) {
  // With no tries the share is 0 and Wilson gives the whole range, so this prints "0.0000 (95%
  // 0.0000 to 1.0000)".
  const Interval i = Wilson(hits, tries);
  const double p = tries ? double(hits) / double(tries) : 0;
  return Fixed(p, 4) + " (95% " + Fixed(i.low, 4) + " to " + Fixed(i.high, 4) + ")";
}

// "+3.12 points: more than chance at 95%"
std::string Edge(std::int64_t hits, std::int64_t tries) {
  const double p = tries ? double(hits) / double(tries) : 0;
  // Percentage points away from an even share, e.g. 53 wins of 100 gives +3.00.
  const double points = (p - 0.5) * 100;
  // Only the plus sign is added here; a negative number brings its own minus sign from the
  // formatting.
  std::string edge = points >= 0 ? "+" : "";
  edge += Fixed(points, 2);
  edge += " points: ";
  // The verdict rests on whether the 95% interval holds one half, not on the size of the edge; 53
  // of 100 has an interval of about 0.43 to 0.63, so it is within chance.
  edge += Wilson(hits, tries).Contains(0.5) ? "within chance at 95%" : "more than chance at 95%";
  return edge;
}

}  // namespace

Interval Wilson(std::int64_t hits, std::int64_t tries) {
  // No tries say nothing, so the interval is the whole range from 0 to 1.
  if (tries <= 0) return {0, 1};
  const double n = double(tries);
  const double p = double(hits) / n;
  const double z2 = kZ * kZ;
  // The centre is the share pulled towards one half, more strongly for few tries; e.g. 50 of 100
  // gives z² = 3.84 and a centre of exactly 0.5.
  const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
  // For 50 of 100 this half width is about 0.096, so the interval runs from 0.404 to 0.596; the
  // clamps below keep it inside 0 to 1.
  const double half = kZ / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Reads the board once from the state as it stands now, so the game must hold its board before the
// observer is made; landings gets one counter per square so that Landed can index it by square.
BalanceObserver::BalanceObserver(Game& game) : game_(game) {
  const RaceState& s = game.State();
  for (std::int32_t i = 0; i < s.squareCount; ++i)
    figures_.squareKinds.push_back(s.squares[std::size_t(i)].kind);
  figures_.landings.assign(figures_.squareKinds.size(), 0);
}

// Only pointers to the two loads are kept, so both must outlive the observer; setting swapped is
// what makes BeginRace change the seats.
void BalanceObserver::SwapSeats(const CharacterLoad& first, const CharacterLoad& second,
                                const std::array<std::string, 2>& files) {
  characters_ = {&first, &second};
  figures_.swapped = true;
  figures_.characterFiles = files;
}

void BalanceObserver::BeginRace(int race) {
  if (figures_.swapped) {
    // Race 1 is played as it comes, race 2 from the chance at race 1's start with the seats
    // changed, race 3 with them put back, and so on.
    const bool again = race % 2 == 0;
    if (again) game_.RestoreChance(game_.ChanceAtStart());
    // The characters are registered again only when the wanted seating differs from the current
    // one: race 2 changes the seats, race 3 changes them back, and race 1 leaves them as SwapSeats
    // found them.
    if (again != seatsChanged_) {
      RegisterCharacter(game_, 0, *characters_[again ? 1 : 0]);
      RegisterCharacter(game_, 1, *characters_[again ? 0 : 1]);
      seatsChanged_ = again;
    }
  }
  turns_ = 0;
  // Cleared so that a hungry flag left from the last race cannot mark the first walk of this one.
  hungryAtStop_ = {};
}

void BalanceObserver::RaceStarted(const RaceStart& start) {
  // Kept so that ResultShown records the length of this race rather than the game time since the
  // game began.
  startMs_ = start.gameMs;
}

void BalanceObserver::SlotOpened(int /*player*/) {
  // Counts every slot that opens, for either player, so a race's turns are both players' together.
  ++turns_;
}

void BalanceObserver::ReelStopped(const ReelStop& stop, const RaceState& race) {
  if (IsPlayer(stop.player)) {
    const std::size_t p = std::size_t(stop.player);
    // The hungry state at the stop is what Landed counts a forward walk by, because it is the
    // state the walk started from.
    hungryAtStop_[p] = race.players[p].hungry;
  }
}

void BalanceObserver::Landed(const LandingEvent& landing, const RaceState& /*race*/) {
  const std::int32_t square = landing.square;
  std::int32_t kind = SquareKind::Other;
  // A square outside the board is not counted in landings but still counts once in met, as Other.
  if (square >= 0 && square < std::int32_t(figures_.landings.size())) {
    ++figures_.landings[std::size_t(square)];
    kind = figures_.squareKinds[std::size_t(square)];
  }
  // met has kKinds + 1 entries indexed by kind, so any kind outside 1 to kKinds goes to Other
  // rather than out of range.
  if (kind < 1 || kind > kKinds) kind = SquareKind::Other;
  ++figures_.met[std::size_t(kind)];
  if (landing.walk == WalkKind::Forward && IsPlayer(landing.player)) {
    const std::size_t p = std::size_t(landing.player);
    ++figures_.forwardWalks[p];
    if (hungryAtStop_[p]) ++figures_.hungryWalks[p];
    // With the seats changed, seat 0 holds the second character, so seat p is character 1 - p.
    const std::size_t character = seatsChanged_ ? 1 - p : p;
    ++figures_.characterForwardWalks[character];
    if (hungryAtStop_[p]) ++figures_.characterHungryWalks[character];
  }
}

void BalanceObserver::ResultShown(int winner, std::int64_t gameMs) {
  // Every race counts in races, also one whose winner is not a player, so the shares are taken
  // over all races.
  ++figures_.races;
  if (IsPlayer(winner)) {
    ++figures_.seatWins[std::size_t(winner)];
    // With the seats changed, the winning seat holds the other character.
    const int character = seatsChanged_ ? kPlayers - 1 - winner : winner;
    ++figures_.characterWins[std::size_t(character)];
  }
  // Both lists grow by one entry each race, so they keep the same length as races.
  figures_.turns.push_back(turns_);
  figures_.gameMs.push_back(gameMs - startMs_);
}

void BalanceFigures::Write(std::ostream& out) const {
  const BalanceFigures& f = *this;
  const std::int64_t n = f.races;
  // seatWins[0] is also the first mover's count, so with --swap first_mover_share and
  // first_mover_edge repeat the same numbers under their own keys.
  out << "player1_share: " << Share(f.seatWins[0], n) << "\n";
  out << "player2_share: " << Share(f.seatWins[1], n) << "\n";
  out << "player1_edge: " << Edge(f.seatWins[0], n) << "\n";
  if (f.swapped) {
    // Each pair is an odd race and its replay, so n / 2 pairs; an odd count drops the unpaired
    // race here.
    out << "swap_pairs: " << n / 2 << "\n";
    out << "first_mover_share: " << Share(f.seatWins[0], n) << "\n";
    out << "first_mover_edge: " << Edge(f.seatWins[0], n) << "\n";
    for (std::size_t c = 0; c < 2; ++c) {
      const std::string key = "character" + std::to_string(c + 1);
      out << key << ": " << f.characterFiles[c] << "\n";
      out << key << "_share: " << Share(f.characterWins[c], n) << "\n";
      out << key << "_edge: " << Edge(f.characterWins[c], n) << "\n";
    }
  }
  out << "turns_mean: " << Fixed(Mean(f.turns), 2) << "\n";
  out << "turns_sd: " << Fixed(Spread(f.turns), 2) << "\n";
  std::vector<double> seconds;
  for (std::int64_t ms : f.gameMs) seconds.push_back(double(ms) / 1000);
  out << "game_seconds_mean: " << Fixed(Mean(seconds), 2) << "\n";
  out << "game_seconds_sd: " << Fixed(Spread(seconds), 2) << "\n";
  // The share of each seat's forward walks that started hungry, 0 when there were none, followed
  // by the counts it came from.
  for (std::size_t p = 0; p < 2; ++p)
    out << "player" << p + 1 << "_hungry_walks: "
        << Fixed(f.forwardWalks[p] ? double(f.hungryWalks[p]) / double(f.forwardWalks[p]) : 0, 4)
        << " (" << f.hungryWalks[p] << " of " << f.forwardWalks[p] << ")\n";
  for (int kind = 1; kind <= kKinds; ++kind)
    out << "met_" << KindRow(kind).name << ": " << f.met[std::size_t(kind)] << "\n";
  out << "landings:";
  for (std::int64_t count : f.landings) out << " " << count;
  out << "\n";
}

// Every key set here is read back under the same name by BalanceFromReport; gameMs and met are not
// carried, so figures read back have gameMs empty and met all zero.
ReportFigures BalanceReport(const BalanceFigures& f, const std::string& tiles,
                            const TileRoleTable& roles) {
  ReportFigures r;
  r.picture = "balance";
  r.Set("races", std::to_string(f.races));
  r.Set("seat_wins", Joined(f.seatWins));
  r.Set("swapped", f.swapped ? "1" : "0");
  r.Set("character_wins", Joined(f.characterWins));
  r.Set("character1", f.characterFiles[0]);
  r.Set("character2", f.characterFiles[1]);
  r.Set("square_kinds", Joined(f.squareKinds));
  r.Set("landings", Joined(f.landings));
  r.Set("turns", Joined(f.turns));
  r.Set("tiles", tiles);
  r.Set("tile_roles", Joined(roles));
  r.Set("person", std::to_string(f.person));
  r.Set("forward_walks", Joined(f.forwardWalks));
  r.Set("hungry_walks", Joined(f.hungryWalks));
  r.Set("character_forward_walks", Joined(f.characterForwardWalks));
  r.Set("character_hungry_walks", Joined(f.characterHungryWalks));
  for (std::size_t c = 0; c < 2; ++c) {
    const CharacterNumbers& n = f.characters[c];
    const std::string key = "character" + std::to_string(c + 1) + "_";
    r.Set(key + "name", n.name);
    r.Set(key + "file", n.file);
    // Four numbers in this order, which BalanceFromReport reads back into the same fields.
    r.Set(key + "sheet",
          Joined(std::array<std::int32_t, 4>{n.stamina, n.spinInterval, n.spinStep, n.arrowRow}));
  }
  return r;
}

BalanceFigures BalanceFromReport(const ReportFigures& r) {
  BalanceFigures f;
  // A key that is missing gives an empty list, read here as 0.
  const std::vector<long long> races = r.Numbers("races");
  f.races = races.empty() ? 0 : int(races[0]);
  const std::vector<long long> seats = r.Numbers("seat_wins"),
                               characters = r.Numbers("character_wins");
  for (std::size_t i = 0; i < 2; ++i) {
    // A list shorter than two fills the missing entries with 0.
    f.seatWins[i] = i < seats.size() ? int(seats[i]) : 0;
    f.characterWins[i] = i < characters.size() ? int(characters[i]) : 0;
  }
  f.swapped = r.Text("swapped") == "1";
  f.characterFiles = {r.Text("character1"), r.Text("character2")};
  f.squareKinds = Cast<std::int32_t>(r.Numbers("square_kinds"));
  f.landings = Cast<std::int64_t>(r.Numbers("landings"));
  // Cut or padded with zeros to the board's length, so each square keeps exactly one landing
  // count.
  f.landings.resize(f.squareKinds.size(), 0);
  f.turns = Cast<int>(r.Numbers("turns"));
  const std::vector<long long> person = r.Numbers("person");
  f.person = person.empty() ? 0 : int(person[0]);
  // Reads one per-seat pair under `key`, padding a short or missing list with zeros.
  const auto pair = [&r](const std::string& key, std::array<std::int64_t, 2>& into) {
    const std::vector<long long> n = r.Numbers(key);
    for (std::size_t i = 0; i < 2; ++i) into[i] = i < n.size() ? n[i] : 0;
  };
  pair("forward_walks", f.forwardWalks);
  pair("hungry_walks", f.hungryWalks);
  pair("character_forward_walks", f.characterForwardWalks);
  pair("character_hungry_walks", f.characterHungryWalks);
  for (std::size_t c = 0; c < 2; ++c) {
    CharacterNumbers& n = f.characters[c];
    const std::string key = "character" + std::to_string(c + 1) + "_";
    n.name = r.Text(key + "name");
    n.file = r.Text(key + "file");
    const std::vector<long long> sheet = r.Numbers(key + "sheet");
    // The same order BalanceReport writes the sheet in: stamina, spinInterval, spinStep, arrowRow.
    std::int32_t* fields[] = {&n.stamina, &n.spinInterval, &n.spinStep, &n.arrowRow};
    for (std::size_t i = 0; i < 4; ++i) *fields[i] = i < sheet.size() ? std::int32_t(sheet[i]) : 0;
  }
  return f;
}

}  // namespace marupeko::sim
