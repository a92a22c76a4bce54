// SPDX-License-Identifier: GPL-3.0-or-later
// Replays on the core: a recorder that watches races and keeps the last one
// that reached its result as a replay, and a run that plays a replay back
// from its own carried data and says whether it went the same way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/replay_file.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/null_screen.h"

namespace marupeko {

// The version a replay says wrote it.
extern const char* const kGameVersion;

// Watches races (set it as the session's observer, alone or among
// `RaceObservers`). A race is recorded from its start (the opening) to its
// result; leaving a race drops it.
class ReplayRecorder : public RaceObserver {
 public:
  // `files`: the bytes of the data the races are played with, in the
  // replay's order (player 1's and player 2's characters, tiles, board).
  explicit ReplayRecorder(std::array<Bytes, kReplayFiles> files);

  // Another file for a slot, for the races that start after this (a
  // character registered between races).
  void SetFile(ReplayFileSlot slot, Bytes bytes) { files_[slot] = std::move(bytes); }
  const std::array<Bytes, kReplayFiles>& Files() const { return files_; }

  // A race was recorded to its result.
  bool HasRace() const { return hasLast_; }
  // The last race recorded to its result.
  const Replay& LastRace() const { return last_; }
  // The race being recorded, as far as it has gone.
  const Replay& Current() const { return current_; }
  // The last race recorded to its result, as a file's bytes.
  Result<Bytes> Write() const;

  void RaceStarted(const RaceStart& start) override;
  void SlotOpened(int player) override;
  void Landed(const LandingEvent& landing, const RaceState& race) override;
  void ResultShown(int winner, std::int64_t gameMs) override;
  void PhaseChanged(Phase phase) override;
  void ReelStopped(const ReelStop& stop, const RaceState& race) override;
  void InputTaken(RaceInput input, std::int64_t gameMs) override;

 private:
  std::array<Bytes, kReplayFiles> files_;
  bool recording_ = false;
  std::int64_t startMs_ = 0;
  Replay current_;
  Replay last_;
  bool hasLast_ = false;
};

// Writes the race the recorder records as a journal while it runs (after the
// recorder among the observers): the head at the start, each input and stop
// as it comes. A person's stop press is written with the stop it makes, never
// alone: a journal holds no press whose stop it cannot replay. `begin` gets
// the race at its start (WriteJournalHead makes the head's bytes), `write`
// the records to append; `ended` is told when the race reaches its result or
// is left. Without `begin` nothing is written.
class RaceJournal : public RaceObserver {
 public:
  explicit RaceJournal(const ReplayRecorder& recorder) : recorder_(recorder) {}
  std::function<bool(const Replay& start)> begin;
  std::function<void(Bytes records)> write;
  std::function<void()> ended;
  // Nothing is written until the next race starts.
  void Pause() { running_ = false; }

  void RaceStarted(const RaceStart& start) override;
  void PhaseChanged(Phase phase) override;
  void ReelStopped(const ReelStop& stop, const RaceState& race) override;
  void InputTaken(RaceInput input, std::int64_t gameMs) override;
  void ResultShown(int winner, std::int64_t gameMs) override;

 private:
  void End();
  const ReplayRecorder& recorder_;
  bool running_ = false;
  Phase phase_ = Phase::Idle;
  std::optional<TimedInput> stopPress_;  // waits for its stop
};

struct ReplayVerdict {
  bool matches = false;
  // The first turn that went another way (0 when it matches), and how.
  std::int32_t turn = 0;
  std::string difference;
  Replay played;  // what the core played from the replay
  // The race ran past kRaceLimitMs (or a stop it waited for lay past it).
  bool tooLong = false;
};

// `played` against the replay `want`: stops and landings in order, then the
// winner and turns. `stuck`, when not empty, says why the race could go no
// further (told when nothing before it differed).
ReplayVerdict CompareRace(const Replay& want, Replay played, const std::string& stuck = {});

// Sets `game` up for the race a replay (or a journal's head, or a race
// agreed over a network) begins: its data, names, controllers and chance.
// Fails, the roster perhaps changed, while a race runs or for a chance the
// core cannot take.
Result<> SetUpRace(Game& game, const LoadedReplay& race);

// One replay played on the core alone: a game of its own with a manual clock
// and a screen that shows nothing, the replay's data, names, controllers and
// chance, its inputs made by a ReplayPump.
class ReplayRun {
 public:
  explicit ReplayRun(const LoadedReplay& loaded);
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  const Game& game() const { return game_; }
  const ManualScheduler& ManualClock() const { return clock_; }
  // Hears everything the race does, as the recorder passes it on.
  void Watch(RaceObserver* watcher) { watcher_ = watcher; }

  // Plays the race to its result, or until it can go no further or has run
  // `limitMs` of game time; fails only for a replay the core cannot start
  // (its chance does not read).
  Result<ReplayVerdict> Play(std::int64_t limitMs = kRaceLimitMs);

 private:
  const LoadedReplay& loaded_;
  ManualScheduler clock_;
  GameRandom random_{0};
  NullScreen screen_;
  NullSound sound_;
  Game game_;
  RaceObserver* watcher_ = nullptr;
};

// LoadReplay, then the race played through on the core as the simulator
// plays it: a replay whose race would still run after kRaceLimitMs (one no
// watcher would see end) is refused with the reason, as one that does not
// read. Any other replay is watched; one that goes another way says so
// as it is watched.
Result<LoadedReplay> LoadReplayToWatch(const std::string& path);

// Plays a replay's inputs into a game, on the game's own clock: the start
// press and board clicks at their recorded game time (the start press
// waiting for the person's slot, a click after the pause changing nothing),
// the stop press once the reel has made the recorded moves. A computer's
// stops come from chance alone. The simulator's and the tests' ReplayRun and
// the window's replay watching all play through it. Make it one of the
// session's observers: it looks again once the current handler has
// returned after each change of phase, and waits on the clock for what is
// due later. The game must have the replay's data, names, controllers and
// chance.
class ReplayPump : public RaceObserver {
 public:
  ReplayPump(Game& game, Scheduler& scheduler, const Replay& replay);
  ~ReplayPump() override;
  ReplayPump(const ReplayPump&) = delete;
  ReplayPump& operator=(const ReplayPump&) = delete;

  // Inputs count from the race's start.
  void RaceStarted(const RaceStart& start) override;
  void PhaseChanged(Phase phase) override;
  // Looks for a press now, once the current handler has returned.
  void LookAgain() {
    if (running_) Later();
  }
  // Every input of the replay has been taken.
  bool Done() const { return nextInput_ >= replay_.inputs.size(); }
  // Why the race cannot go on as the replay says; empty while it can.
  const std::string& Stuck() const { return stuck_; }
  // The game time of the press it waits for on the clock; -1 for none.
  std::int64_t DueMs() const { return wake_ ? wakeMs_ : -1; }
  // Since the race started: the game time DueMs is counted from.
  std::int64_t StartMs() const { return startMs_; }
  // Told once when the race gets stuck (from a call of the clock's).
  std::function<void()> onStuck;

 private:
  void Later();
  void WakeAt(std::int64_t gameMs);
  void Cancel();
  void Pump();
  void GetStuck(std::string why);

  Game& game_;
  Scheduler& clock_;
  const Replay& replay_;
  std::vector<std::int32_t> personMoves_;
  std::size_t nextInput_ = 0, nextStop_ = 0;
  std::int64_t startMs_ = 0;
  std::int64_t spinMs_ = -1;  // when the person's reel now spinning was started
  bool retried_ = false;      // the stop was looked for again at its own time
  bool running_ = false;
  std::string stuck_;
  Scheduler::Token posted_ = 0, wake_ = 0;
  std::int64_t wakeMs_ = -1;
};

// A side whose input comes from a replay: its slot runs as the replay's
// controller says, and the pump makes its presses.
class RecordedSeat : public Seat {
 public:
  RecordedSeat(ReplayPump& pump, bool person) : pump_(pump), person_(person) {}
  bool Presses() const override { return person_; }
  void InputWanted(Session&, int, Phase) override { pump_.LookAgain(); }

 private:
  ReplayPump& pump_;
  bool person_;
};
// Plays `pump`'s inputs into its game at once, on `scheduler`, each call at its
// own game time, until the last has been taken: the race then stands where
// it stood when that input came. False when the race cannot get there (it
// ended or waits with inputs left).
bool CatchUp(Scheduler& scheduler, const ReplayPump& pump, const Game& game);

}  // namespace marupeko
