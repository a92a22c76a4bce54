// SPDX-License-Identifier: GPL-3.0-or-later
// One game session: the race state, the five game timers and the messages the
// race raises to itself. The camera, the opening, the turn sequence and the
// reel hold a reference to it. Timer1 is shared by the opening and the walk,
// Timer3 by the computer's slot and the result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/data/race_inputs.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/platform/services.h"
#include "core/race/phase.h"
#include "core/race/race_screen.h"
#include "core/race/race_state.h"
#include "core/race/slot_screen.h"

namespace marupeko {

class Seat;

// A race was set up and its opening begins: who plays each side, chance as
// it stood before anything of the race drew from it, and the game time. The
// engine's text form is written only when asked for: most listeners never
// need it.
struct RaceStart {
  std::array<std::string, kPlayers> names;
  std::array<std::int32_t, kPlayers> controls{};
  const GameRandom& random;  // the engine as the race began
  ChanceState reel;          // the reel's part of chance; no engine text
  std::int64_t gameMs = 0;
  ChanceState Chance() const {
    ChanceState chance = reel;
    chance.engine = random.SaveState();
    return chance;
  }
};

// A walk ended, before the square's effect: the walker, the walk's kind
// (WalkKind) and UM_WALK's count (the reel's digit or the square's value,
// not the distance walked), the square landed on and its kind.
struct LandingEvent {
  int player = 0;  // the player's index
  std::int32_t walk = 0;
  std::int32_t count = 0;
  std::int32_t square = 0;
  std::int32_t kind = 0;
};

// Watches a race from outside: the replay recorder, the simulator's
// transcript and figures and the window hear a race through these, and need
// nothing else of the game. Each is called after the step it names has run;
// `race` is the race as it stands then, to read.
class RaceObserver {
 public:
  virtual ~RaceObserver() = default;
  virtual void RaceStarted(const RaceStart& /*start*/) {}
  // A slot opened for the player of index `player`.
  virtual void SlotOpened(int /*player*/) {}
  virtual void Landed(const LandingEvent& /*landing*/, const RaceState& /*race*/) {}
  // The result was shown at game time `gameMs`; `winner` is the first
  // finisher's index.
  virtual void ResultShown(int /*winner*/, std::int64_t /*gameMs*/) {}
  // The race entered `phase`.
  virtual void PhaseChanged(Phase /*phase*/) {}
  // A stop of the reel took effect; the walk starts next.
  virtual void ReelStopped(const ReelStop& /*stop*/, const RaceState& /*race*/) {}
  // A person's input was taken at game time `gameMs`.
  virtual void InputTaken(RaceInput /*input*/, std::int64_t /*gameMs*/) {}
};

// Several observers as one: each call goes to every one, in the order they
// were added.
class RaceObservers : public RaceObserver {
 public:
  RaceObservers(std::initializer_list<RaceObserver*> observers) {
    for (RaceObserver* o : observers)
      if (o) observers_.push_back(o);
  }
  void RaceStarted(const RaceStart& start) override {
    for (RaceObserver* o : observers_) o->RaceStarted(start);
  }
  void SlotOpened(int player) override {
    for (RaceObserver* o : observers_) o->SlotOpened(player);
  }
  void Landed(const LandingEvent& landing, const RaceState& race) override {
    for (RaceObserver* o : observers_) o->Landed(landing, race);
  }
  void ResultShown(int winner, std::int64_t gameMs) override {
    for (RaceObserver* o : observers_) o->ResultShown(winner, gameMs);
  }
  void PhaseChanged(Phase phase) override {
    for (RaceObserver* o : observers_) o->PhaseChanged(phase);
  }
  void ReelStopped(const ReelStop& stop, const RaceState& race) override {
    for (RaceObserver* o : observers_) o->ReelStopped(stop, race);
  }
  void InputTaken(RaceInput input, std::int64_t gameMs) override {
    for (RaceObserver* o : observers_) o->InputTaken(input, gameMs);
  }

 private:
  std::vector<RaceObserver*> observers_;
};

// The platform services the core runs on.
struct CoreServices {
  Scheduler& scheduler;
  GameRandom& random;
  SoundService& sound;
};

class Session {
 public:
  Session(const CoreServices& services, RaceScreen& screen, SlotScreen& slot);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  RaceState& State() { return state_; }
  const RaceState& State() const { return state_; }
  GameRandom& Random() { return random_; }
  const GameRandom& Random() const { return random_; }
  SoundService& Sound() { return sound_; }
  RaceScreen& Screen() { return screen_; }
  SlotScreen& Slot() { return slot_; }

  // Every tick, posted message and command of the window comes in through
  // it; the timers below tick through it.
  HandlerDepth depth;
  GameTimer Timer1, Timer2, Timer3, SlotTimer, WaitNext;
  std::array<GameTimer*, 5> Timers() { return {&Timer1, &Timer2, &Timer3, &SlotTimer, &WaitNext}; }

  using MessageHandler = std::function<void(std::int64_t wParam, std::int64_t lParam)>;
  // Makes `handler` the handler of `message` (UM_TURN ... UM_RACE_OVER).
  void Handle(int message, MessageHandler handler);
  // Handled once the current handler has returned.
  void Post(int message, std::int64_t wParam, std::int64_t lParam);
  // Handled at once, before Send returns.
  void Send(int message, std::int64_t wParam, std::int64_t lParam);
  // Posted messages that have not arrived yet.
  std::size_t PendingMessages() const { return pending_.size(); }

  // Stops all five timers and takes the click handlers off the board view
  // and the slot's button. A message the race posted that has not arrived yet
  // belongs to the race that is left: it is dropped.
  void StopRaceTimers();

  // The game clock's time, as the observer's events give it.
  std::int64_t NowMs() const { return scheduler_.NowMs(); }

  // What the race is doing.
  Phase CurrentPhase() const { return phase_; }
  // A step of the game begins `phase`: the observer hears of it, and game
  // time runs at the wall clock's pace while a person's reel runs.
  void EnterPhase(Phase phase);

  // The click handlers of the board view (empty outside the landing pause)
  // and of the slot's button (SpinClick, then StopClick, for a person).
  std::function<void()> BoardClick;
  std::function<void()> SlotButtonClick;
  // The one door for a person's input: runs the input's click handler if
  // the phase takes that input, and says whether it did. The window, the
  // simulator and a replay all come in here.
  bool Input(RaceInput input);

  // The log was written: the screen shows it once the current handler has
  // returned (at once outside a handler).
  void LogChanged();

  // Told of each turn, landing and result; may be null.
  RaceObserver* observer = nullptr;

  // Who gives each side's input in the race that runs (set as it starts).
  std::array<Seat*, kPlayers> seats{};
  // Whether the slot of the player of `index` waits for presses: a person's
  // slot, whoever presses.
  bool Presses(int index) const;

  // A command from the window: a menu, a click.
  template <typename Command>
  void Run(Command&& command) {
    depth.Run(command);
  }

 private:
  void Dispatch(int message, std::int64_t wParam, std::int64_t lParam);

  Scheduler& scheduler_;
  GameRandom& random_;
  SoundService& sound_;
  RaceScreen& screen_;
  SlotScreen& slot_;
  RaceState state_;
  Phase phase_ = Phase::Idle;
  bool personReel_ = false;  // the reel that runs, or last ran, is a person's
  std::map<int, MessageHandler> handlers_;
  void ShowChangedLog();

  bool logChanged_ = false;
  // A posted message on its way; a handful at most are.
  struct Pending {
    std::uint64_t id;
    Scheduler::Token token;
    int message;
    std::int64_t wParam, lParam;
  };
  static void Deliver(void* self, std::uint64_t id, std::uint64_t);
  std::uint64_t nextPost_ = 1;
  std::vector<Pending> pending_;
};

}  // namespace marupeko
