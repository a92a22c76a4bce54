// SPDX-License-Identifier: GPL-3.0-or-later
// The game's core: one session and the objects that play a race on it. The
// main window builds it with its services and screens and turns menu
// commands and clicks into calls on it; the tests and the simulator drive the
// same object with a recording or a do-nothing screen and a manual clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/data/race_data.h"
#include "core/race/board_view.h"
#include "core/race/camera.h"
#include "core/race/landing.h"
#include "core/race/opening.h"
#include "core/race/reel.h"
#include "core/race/result.h"
#include "core/race/seat.h"
#include "core/race/session.h"
#include "core/race/turn.h"
#include "core/race/walk.h"

namespace marupeko {

class Game {
 public:
  // Fills the opening script and the reel; the reel is shown at once.
  Game(const CoreServices& services, RaceScreen& screen, SlotScreen& slot);
  // Stops the timers before the objects their handlers call go.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The roster and the race, to read. Only the core writes them: the
  // roster changes through TakeRaceData, the functions of
  // core/race/roster.h and PutBackSetup, the race as it is played.
  const RaceState& State() const { return session.State(); }
  const Roster& Setup() const { return session.State(); }

  // What a player set up, kept aside while something else is played on
  // this game (a replay watched from the title), and put back afterwards.
  struct KeptSetup {
    RaceState state;
    ChanceState chance;
  };
  KeptSetup KeepSetup() const { return KeptSetup{State(), Chance()}; }
  // False, with nothing changed, while a race runs or when the kept chance
  // does not read.
  bool PutBackSetup(const KeptSetup& kept);

  // Takes what start-up loading read: flags, board, characters' values,
  // lines and image names, tile names, role tables; opens the footsteps.
  // The pictures are the screen's to take.
  void TakeRaceData(const RaceData& data);

  // Both characters, the tiles and the board were read.
  bool CanStartRace() const;
  // Stops whatever runs, sets the race up and plays the opening.
  void StartRace();
  // Stops whatever runs: back to the title.
  void LeaveRace();
  // From StartRace to LeaveRace; the roster (core/race/roster.h) stays as it is.
  bool RaceRunning() const { return raceRunning_; }

  // A click on the board view and a press of the slot's button, from the
  // window: through the session's one door for a person's input.
  bool ClickBoard() { return session.Input(RaceInput::Board); }
  bool ClickSlotButton() { return session.Input(RaceInput::SlotButton); }

  // Who gives the input of the player of `index`, from the next slot on:
  // `seat`, or with nullptr the side's controller (a person at this machine
  // or the computer). The seat must stay until it is taken back.
  bool SetSeat(int index, Seat* seat);
  // The seats back in line with the controllers and the seats set; the
  // roster's SetControl calls it.
  void SeatPlayers();

  // Chance as it stands now, and as it stood when the last race started.
  ChanceState Chance() const;
  ChanceState ChanceAtStart() const;
  // Puts chance back as `chance` says, the reel's cells drawn at once;
  // false, with nothing changed, for an engine state that does not read.
  bool RestoreChance(const ChanceState& chance);

  Session session;
  BoardView board;
  Camera camera;
  Opening opening;
  SlotReel reel;
  Walk walk;
  Landing landing;
  TurnSequence turn;
  RaceResult result;

 private:
  // Nothing of a race goes on: no timer, no posted message, no click
  // handler, no slot, no result.
  void StopRace();

  bool raceRunning_ = false;
  PersonSeat personHere_;
  ComputerSeat computer_;
  std::array<Seat*, kPlayers> seatSet_{};
  // Chance when the last race started: the engine is kept as it was and
  // written out only when asked for (no text before the first race).
  std::optional<GameRandom> randomAtStart_;
  ChanceState chanceAtStart_;
};

}  // namespace marupeko
