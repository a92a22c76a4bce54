// SPDX-License-Identifier: GPL-3.0-or-later
// The headless simulator: races between two computer players on the game's
// own core, with a do-nothing screen and a manual clock that jumps from one
// due event to the next.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace marupeko {
class RaceObserver;
class Game;
struct RaceState;
class ManualScheduler;
}  // namespace marupeko

namespace marupeko::sim {

struct Options {
  int races = 1000;
  std::uint32_t seed = 1;
  std::string data;              // --data; without it the working folder or the installed set
  std::string player1, player2;  // other character files, if given
  std::string transcript;        // a file to write, if given
  std::string saveReplay;        // --save-replay: the last race, as a replay
  std::string replay;            // --replay: a replay to play and check
  bool balance = false;          // --balance: margins and where races are won
  bool swap = false;             // --swap: each race again, seats changed
  std::string report;            // --report: the balance figures' picture
  int person = 0;                // --person: the side (1 or 2) the person model plays
  bool help = false;             // --help: the usage, and nothing else
  bool version = false;          // --version: the version, and nothing else
};

struct Summary {
  std::uint32_t seed = 0;
  int races = 0;
  int wins[2] = {0, 0};
  std::vector<int> turns;  // per race, both players' turns together
  double seconds = 0;      // real time spent racing
};

// The command line, as main() gets it; exit status 0, 1 (data), 2 (usage),
// 3 (a race that never ends) or 4 (a replay that went another way). Writes its report to `out`,
// problems to `err`. Without --data the data set is read as the game reads
// it: from the working folder, or from the install beside `programFolder`
// when the working folder holds none of its files (DataFolder).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::string& programFolder = {});

extern const char* const kUsage;

// Writes the transcript of one race (numbered 1) to `out`, as --transcript
// does, from what the race tells its observer.
std::unique_ptr<RaceObserver> TranscriptWriter(std::ostream& out);

class PersonModel;

// How a race played to its end went: shown its result, or stopped with
// nothing left to run, or still running after kRaceLimitMs of game time.
enum class RaceEnd { Over, Idle, TooLong };
// Starts a race and runs the clock until its result shows; `person`, when
// given, presses its buttons when they fall due and watches the reel.
RaceEnd PlayRace(Game& game, ManualScheduler& clock, PersonModel* person);

// --replay FILE [--transcript T]: plays a replay and checks it (replay_command.cpp).
int RunReplay(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace marupeko::sim
