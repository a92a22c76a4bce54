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

struct ReplayStop {
  std::int32_t turn = 0;    // from 1, both players' turns counted together
  std::int32_t player = 0;  // 1 or 2, as the file has it
  bool byPerson = false;
  std::int32_t moves = 0;  // reel moves from the spin's start to the stop request
  std::int32_t digit = 0;
  friend bool operator==(const ReplayStop&, const ReplayStop&) = default;
};

enum class ReplayInputKind : std::uint8_t { SlotButton = 0, Board = 1 };

struct ReplayInput {
  ReplayInputKind kind = ReplayInputKind::SlotButton;
  std::int64_t gameMs = 0;  // since the race started
  friend bool operator==(const ReplayInput&, const ReplayInput&) = default;
};

struct ReplayLanding {
  std::int32_t turn = 0;
  std::int32_t player = 0;  // 1 or 2
  std::int32_t count = 0;   // the digit, or the value of the square that sent the walk
  std::int32_t square = 0;
  friend bool operator==(const ReplayLanding&, const ReplayLanding&) = default;
};

struct ReplaySide {
  std::string name;
  std::int32_t control = 0;  // Control::Computer (1) or Control::Person (2)
  friend bool operator==(const ReplaySide&, const ReplaySide&) = default;
};

struct ReplayChance {
  std::string engine;  // the random engine's standard text form
  std::int32_t reelNext = 0;
  std::array<std::int32_t, 3> reel{};
  std::int32_t reelOffset = 0;
  friend bool operator==(const ReplayChance&, const ReplayChance&) = default;
};

struct ReplayOutcome {
  std::int32_t winner = 0;  // 1 or 2
  std::int32_t turns = 0;
  std::vector<ReplayLanding> landings;
  friend bool operator==(const ReplayOutcome&, const ReplayOutcome&) = default;
};

struct Replay {
  std::string gameVersion;
  std::array<Bytes, kReplayFiles> files;
  std::array<ReplaySide, 2> players;
  ReplayChance chance;
  std::vector<ReplayStop> stops;
  std::vector<ReplayInput> inputs;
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
Result<LoadedReplay> ReadReplay(ByteView file);
// Reads a replay from disk: a file over what a replay can be is not read.
Result<LoadedReplay> LoadReplay(const std::string& path);

}  // namespace marupeko
