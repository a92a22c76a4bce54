// SPDX-License-Identifier: GPL-3.0-or-later
// Seats: who gives a side's input. The race asks the side's seat how its
// slot runs (waiting for presses through the input door, or the computer's
// timed slot) and tells it each time the side's input is wanted. A person at
// this machine presses through the window; the computer needs no presses; a
// recorded race presses from its replay; another kind (a person on another
// machine) is one more seat, and the reel and the turn stay as they are.
#pragma once

#include "core/race/phase.h"

namespace marupeko {

class Session;

class Seat {
 public:
  virtual ~Seat() = default;
  // Whether the side's slot waits for presses through the input door (a
  // person's slot, and a stop that counts as a person's) rather than running
  // the computer's timed slot.
  virtual bool Presses() const = 0;
  // The side's input is wanted: its slot opened (SlotWaitingForPerson), its
  // reel spins towards the stop press (ReelSpinning), or its landing pause
  // may be ended early (LandingPause). Called from inside the race's step:
  // a seat that presses itself does so through `Session::Input` once the
  // current handler has returned.
  virtual void InputWanted(Session& /*session*/, int /*player*/, Phase /*phase*/) {}
};

// A person at this machine: the slot's button and the board view, through
// the window's clicks and keys.
class PersonSeat : public Seat {
 public:
  bool Presses() const override { return true; }
};

// The computer: the slot starts and stops on its own timers.
class ComputerSeat : public Seat {
 public:
  bool Presses() const override { return false; }
};

}  // namespace marupeko
