// SPDX-License-Identifier: GPL-3.0-or-later
// What decides a race beside its data: the chance it starts from, each stop
// of the reel and each input of a person. The core makes and takes these,
// the replay file carries them, and every listener hears them in this one
// form. Players are counted from 0 here as everywhere in the code; the
// replay file and the simulator's transcript write them 1 and 2.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace marupeko {

// Everything of chance a race goes on from: the random engine's whole state
// (the standard text form of its engine) and the reel's digits and offset,
// which carry over from race to race.
struct ChanceState {
  std::string engine;
  std::int32_t reelNext = 0;
  std::array<std::int32_t, 3> reel{};
  std::int32_t reelOffset = 0;
  friend bool operator==(const ChanceState&, const ChanceState&) = default;
};

// A stop of the reel, when it takes effect: whose reel, the reel's moves from
// the spin's start to the stop request (that count decides the digit), and
// the digit walked. The core leaves `turn` at 0; a record of the race counts
// it.
struct ReelStop {
  std::int32_t turn = 0;    // from 1, both players' turns counted together
  std::int32_t player = 0;  // the player's index
  bool byPerson = false;
  std::int32_t moves = 0;
  std::int32_t digit = 0;  // 1 to 6
  friend bool operator==(const ReelStop&, const ReelStop&) = default;
};

// What a person does that can change a race: a press of the slot's button,
// a click on the board view (it ends the landing pause). The values are the
// replay file's.
enum class RaceInput : std::uint8_t { SlotButton = 0, Board = 1 };

// An input and when it came: in game time since the race started.
struct TimedInput {
  RaceInput kind = RaceInput::SlotButton;
  std::int64_t gameMs = 0;
  friend bool operator==(const TimedInput&, const TimedInput&) = default;
};

}  // namespace marupeko
