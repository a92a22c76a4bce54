// The game's core: one session and the objects that play a race on it. The
// main window builds it with its services and screens and turns menu
// commands and clicks into calls on it; the tests and the simulator drive the
// same object with a recording or a do-nothing screen and a manual clock.
#pragma once

#include "data/race_data.h"
#include "race/landing.h"
#include "race/result.h"
#include "race/session.h"
#include "race/turn.h"
#include "race/walk.h"
#include "slot/reel.h"
#include "view/board_view.h"
#include "view/camera.h"
#include "view/opening.h"

namespace marupeko {

class Game {
 public:
  // Fills the opening script and the reel; the reel is shown at once.
  Game(const CoreServices& services, RaceScreen& screen, SlotScreen& slot);
  // Stops the timers before the objects their handlers call go.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  RaceState& State() { return session.State(); }
  const RaceState& State() const { return session.State(); }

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
  // From StartRace to LeaveRace; the roster (race/roster.h) stays as it is.
  bool RaceRunning() const { return raceRunning_; }

  // A click on the board view and a press of the slot's button, from the
  // window.
  void ClickBoard() { session.ClickBoard(); }
  void ClickSlotButton() { reel.ClickButton(); }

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
};

}  // namespace marupeko
