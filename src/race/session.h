// One game session: the race state, the five game timers and the messages the
// race raises to itself. The camera, the opening, the turn sequence and the
// reel hold a reference to it. Timer1 is shared by the opening and the walk,
// Timer3 by the computer's slot and the result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/random.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "race/race_screen.h"
#include "race/race_state.h"
#include "slot/slot_screen.h"

namespace marupeko {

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

  // Stops all five timers. A message the race posted that has not arrived
  // yet belongs to the race that is left: it is dropped.
  void StopRaceTimers();

  // A command from the window: a menu, a click.
  void Run(const std::function<void()>& command) { depth.Run(command); }

 private:
  void Dispatch(int message, std::int64_t wParam, std::int64_t lParam);

  Scheduler& scheduler_;
  GameRandom& random_;
  SoundService& sound_;
  RaceScreen& screen_;
  SlotScreen& slot_;
  RaceState state_;
  std::map<int, MessageHandler> handlers_;
  std::uint64_t nextPost_ = 1;
  std::map<std::uint64_t, Scheduler::Token> pending_;
};

}  // namespace marupeko
