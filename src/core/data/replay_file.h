// SPDX-License-Identifier: GPL-3.0-or-later
// The replay file (.mprp): one race, with the data it was played with carried
// whole, the chance it began from, every stop of the reel and every input of
// a person, and its outcome to check a replay against. Its layout is in
// docs/file-formats.md. A replay is outside input: the reader checks every
// length and count before using it, caps what it will inflate, and refuses a
// replay whose carried files the game's own readers refuse.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/race_data.h"
#include "core/data/race_inputs.h"
#include "core/data/result.h"

namespace marupeko {

inline constexpr std::array<std::uint8_t, 4> kReplayMagic = {'M', 'P', 'R', 'P'};
inline constexpr std::uint32_t kReplayFormat = 1;
// What one replay may hold, beyond its carried files.
inline constexpr std::size_t kMaxReplayVersion = 32;     // the game version's bytes
inline constexpr std::size_t kMaxReplayName = 1024;      // a player's name, in UTF-8 bytes
inline constexpr std::size_t kMaxReplayEngine = 8192;    // the random engine's text
inline constexpr std::size_t kMaxReplayEvents = 100000;  // stops, inputs or landings
// The longest a race runs, in game time: the simulator and the replay give up
// on one still running after it. A replay's times and reel moves lie within
// it, and its turns within kMaxReplayEvents (a turn has its stop).
inline constexpr std::int64_t kRaceLimitMs = 1'000'000'000;  // a million seconds
// The reel's carried state: digits 0 to 5, an offset of 1 to 30 rows.
inline constexpr std::int32_t kReplayReelDigits = 6;
inline constexpr std::int32_t kReplayReelRows = 30;

// The carried files, in this order.
enum ReplayFileSlot : std::size_t { Character1, Character2, TileFile, BoardFile, kReplayFiles };

// Players are counted from 0 in these, as in the rest of the code; the file
// writes them 1 and 2.
struct ReplayLanding {
  std::int32_t turn = 0;
  std::int32_t player = 0;  // the player's index
  std::int32_t count = 0;   // the digit, or the value of the square that sent the walk
  std::int32_t square = 0;
  friend bool operator==(const ReplayLanding&, const ReplayLanding&) = default;
};

struct ReplaySide {
  std::string name;
  std::int32_t control = 0;  // Control::Computer (1) or Control::Person (2)
  friend bool operator==(const ReplaySide&, const ReplaySide&) = default;
};

struct ReplayOutcome {
  std::int32_t winner = 0;  // the first finisher's index
  std::int32_t turns = 0;
  std::vector<ReplayLanding> landings;
  friend bool operator==(const ReplayOutcome&, const ReplayOutcome&) = default;
};

struct Replay {
  std::string gameVersion;
  std::array<Bytes, kReplayFiles> files;
  std::array<ReplaySide, 2> players;
  ChanceState chance;
  std::vector<ReelStop> stops;
  std::vector<TimedInput> inputs;
  ReplayOutcome outcome;
};

// A replay that read, with its carried files read as the game reads them.
struct LoadedReplay {
  Replay replay;
  RaceData data;  // board, characters and tiles; no sounds, no title
};

// The largest inflated body the reader accepts: the carried files at the
// game's own file limit, their digests and the rest at their caps.
std::size_t MaxReplayBody();

Result<Bytes> WriteReplay(const Replay& replay);
// The carried files read as the game reads them, each by its own reader;
// the first refused is named with why.
Result<RaceData> ReadCarriedFiles(const std::array<Bytes, kReplayFiles>& files);
Result<LoadedReplay> ReadReplay(ByteView file);
// Reads a replay from disk: a file over what a replay can be is not read.
Result<LoadedReplay> LoadReplay(const std::string& path);

// The journal of a race still running: its replay as it was at the start
// (data, names, controllers, chance; no stops, inputs or outcome), then one
// record after another appended as the race goes. A record is whole or cut
// short (the game was killed while writing it): the reader takes the whole
// ones and leaves a cut one, so a journal read at any moment is the race up
// to its last whole record.
inline constexpr std::array<std::uint8_t, 4> kJournalMagic = {'M', 'P', 'R', 'J'};
// `start`'s replay as a journal's head.
Result<Bytes> WriteJournalHead(const Replay& start);
Bytes JournalRecord(const TimedInput& input);
Bytes JournalRecord(const ReelStop& stop);
// The replay a journal holds, its stops and inputs those of its records.
Result<LoadedReplay> ReadJournal(ByteView file);
Result<LoadedReplay> LoadJournal(const std::string& path);

}  // namespace marupeko
