// SPDX-License-Identifier: GPL-3.0-or-later
// Replays on the core: a recorder that watches races and keeps the last one
// that reached its result as a replay, and a run that plays a replay back
// from its own carried data and says whether it went the same way.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/replay_file.h"
#include "platform/random.h"
#include "platform/scheduler.h"
#include "race/game.h"
#include "race/null_screen.h"

namespace marupeko {

// The version a replay says wrote it.
extern const char* const kGameVersion;

// Watches the races of `game` (set it as the session's observer) and passes
// everything on to `next`, if given. A race is recorded from its start
// (the opening) to its result; leaving a race drops it.
class ReplayRecorder : public RaceObserver {
 public:
  // `files`: the bytes of the data the races are played with, in the
  // replay's order (player 1's and player 2's characters, tiles, board).
  ReplayRecorder(const Game& game, const Scheduler& scheduler,
                 std::array<Bytes, kReplayFiles> files, RaceObserver* next = nullptr);

  // Another file for a slot, for the races that start after this (a
  // character registered between races).
  void SetFile(ReplayFileSlot slot, Bytes bytes) { files_[slot] = std::move(bytes); }

  // A race was recorded to its result.
  bool HasRace() const { return hasLast_; }
  // The last race recorded to its result.
  const Replay& LastRace() const { return last_; }
  // The race being recorded, as far as it has gone.
  const Replay& Current() const { return current_; }
  // The last race recorded to its result, as a file's bytes.
  Result<Bytes> Write() const;

  void SlotOpened(int player) override;
  void Landed() override;
  void ResultShown(int winner) override;
  void PhaseChanged(Phase phase) override;
  void ReelStopped(const ReelStop& stop) override;
  void InputTaken(RaceInput input, std::int64_t gameMs) override;

 private:
  const Game& game_;
  const Scheduler& clock_;
  std::array<Bytes, kReplayFiles> files_;
  RaceObserver* next_;
  bool recording_ = false;
  std::int64_t startMs_ = 0;
  Replay current_;
  Replay last_;
  bool hasLast_ = false;
};

struct ReplayVerdict {
  bool matches = false;
  // The first turn that went another way (0 when it matches), and how.
  std::int32_t turn = 0;
  std::string difference;
  Replay played;  // what the core played from the replay
};

// One replay played on the core alone: a game of its own with a manual clock
// and a screen that shows nothing, the replay's data, names, controllers and
// chance. A computer's stops come from chance alone; a person's stop press is
// made once the reel has made the recorded moves, and a person's other
// presses at their recorded game time.
class ReplayRun {
 public:
  explicit ReplayRun(const LoadedReplay& loaded);
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  const Game& game() const { return game_; }
  const ManualScheduler& ManualClock() const { return clock_; }
  // Hears everything the race does, as the recorder passes it on.
  void Watch(RaceObserver* watcher) { watcher_ = watcher; }

  // Plays the race to its result, or until it can go no further; fails only
  // for a replay the core cannot start (its chance does not read).
  Result<ReplayVerdict> Play();

 private:
  const LoadedReplay& loaded_;
  ManualScheduler clock_;
  GameRandom random_{0};
  NullScreen screen_;
  NullSound sound_;
  Game game_;
  RaceObserver* watcher_ = nullptr;
};

}  // namespace marupeko
