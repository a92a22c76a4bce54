// SPDX-License-Identifier: GPL-3.0-or-later
// The golden input scripts (tests/golden): a person's presses written down,
// read and played on the default data at one machine, as the window would.
// The replay tests check them against their outcomes; the network tests
// play them again across two machines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/data/file_io.h"
#include "core/data/replay_file.h"
#include "core/race/null_screen.h"
#include "core/race/replay.h"
#include "core/race/roster.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif

namespace marupeko {

namespace fs = std::filesystem;

inline Bytes ReadBytes(const fs::path& path) {
  FileReadResult file = ReadWholeFile(path.string());
  EXPECT_TRUE(file.ok()) << path;
  return file.bytes;
}

inline std::string ReadText(const fs::path& path) {
  const Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

inline std::array<Bytes, kReplayFiles> DefaultFiles() {
  const fs::path dir = GAME_DATA_DIR;
  return {ReadBytes(dir / kCharacterFiles[0]), ReadBytes(dir / kCharacterFiles[1]),
          ReadBytes(dir / kTileFile), ReadBytes(dir / kBoardFile)};
}

// A golden script: who plays, the seed, which race of the run is kept, the
// moves at which each person's stop is pressed (taken in turn, from the
// first again when they run out), and the outcome the race must have (its
// players written 1 and 2, as the replay file writes them).
struct Script {
  std::uint32_t seed = 1;
  std::array<std::int32_t, 2> control{Control::Computer, Control::Computer};
  int race = 1;
  std::vector<std::int32_t> stops;
  bool pauseClicks = false;         // a person clicks the board as each landing pause begins
  std::vector<std::string> header;  // the lines above the outcome, kept on renewal
  ReplayOutcome outcome;
};

inline Script ReadScript(const fs::path& path) {
  Script s;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "winner" || key == "turns" || key == "landing") {
      if (key == "winner") {
        words >> s.outcome.winner;
        --s.outcome.winner;
      }
      if (key == "turns") words >> s.outcome.turns;
      if (key == "landing") {
        ReplayLanding l;
        words >> l.turn >> l.player >> l.count >> l.square;
        --l.player;
        s.outcome.landings.push_back(l);
      }
      EXPECT_FALSE(words.fail()) << path << ": " << line;
      continue;
    }
    s.header.push_back(line);
    if (key.empty() || key[0] == '#') continue;
    if (key == "seed")
      words >> s.seed;
    else if (key == "player1" || key == "player2") {
      std::string who;
      words >> who;
      EXPECT_TRUE(who == "computer" || who == "person") << path << ": " << line;
      s.control[key == "player1" ? 0 : 1] = who == "person" ? Control::Person : Control::Computer;
    } else if (key == "race")
      words >> s.race;
    else if (key == "stops") {
      for (std::int32_t m; words >> m;) s.stops.push_back(m);
      words.clear();
    } else if (key == "pause-clicks") {
      std::string yes;
      words >> yes;
      s.pauseClicks = yes == "yes";
    } else {
      ADD_FAILURE() << path << ": unknown line " << line;
    }
    EXPECT_FALSE(words.fail()) << path << ": " << line;
  }
  return s;
}

// Plays the script's run on the default data, as the window would with a
// person pressing as the script says, and gives back the kept race; the
// race's journal goes to `journal` when one is given.
// `ownPausesOnly`: a click ends only a person's own landing pause, as over a
// network, where a computer's pause is nobody's to end.
inline Replay PlayScript(const Script& script, Bytes* journal = nullptr,
                         bool ownPausesOnly = false) {
  ManualScheduler clock;
  GameRandom random(script.seed);
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  game.TakeRaceData(LoadRaceData(GAME_DATA_DIR));
  for (int p = 0; p < kPlayers; ++p)
    EXPECT_TRUE(SetControl(game, p, script.control[std::size_t(p)]));
  ReplayRecorder recorder(DefaultFiles());
  RaceJournal writer(recorder);
  writer.begin = [journal](const Replay& start) {
    Result<Bytes> head = WriteJournalHead(start);
    if (head.ok()) *journal = *std::move(head);
    return head.ok();
  };
  writer.write = [journal](Bytes records) {
    journal->insert(journal->end(), records.begin(), records.end());
  };
  RaceObservers both{&recorder, journal ? &writer : nullptr};
  game.session.observer = &both;
  std::size_t stop = 0;
  for (int race = 1; race <= script.race; ++race) {
    game.StartRace();
    Phase lastPhase = Phase::Idle;
    while (game.session.CurrentPhase() != Phase::Result) {
      const Phase phase = game.session.CurrentPhase();
      const bool entered = phase != lastPhase;
      lastPhase = phase;
      if (phase == Phase::SlotWaitingForPerson) {
        EXPECT_TRUE(game.session.Input(RaceInput::SlotButton));
        continue;
      }
      if (phase == Phase::ReelSpinning && !script.stops.empty() &&
          game.reel.SpinMoves() >= script.stops[stop % script.stops.size()]) {
        EXPECT_TRUE(game.session.Input(RaceInput::SlotButton));
        ++stop;
        continue;
      }
      const int landed = game.State().current;
      const bool own = IsPlayer(landed) && script.control[std::size_t(landed)] == Control::Person;
      if (phase == Phase::LandingPause && entered && script.pauseClicks &&
          (own || !ownPausesOnly)) {
        game.session.Input(RaceInput::Board);
        continue;
      }
      if (clock.Idle()) {
        ADD_FAILURE() << "race " << race << " stopped: nothing left to run";
        return {};
      }
      clock.Advance(clock.NextDueMs() - clock.NowMs());
    }
  }
  game.session.observer = nullptr;
  EXPECT_TRUE(recorder.HasRace());
  return recorder.LastRace();
}

}  // namespace marupeko
