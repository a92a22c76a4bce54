// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/replay.h"

#include <algorithm>
#include <vector>

#include "core/race/reel.h"
#include "core/race/roster.h"

namespace marupeko {

const char* const kGameVersion = MARUPEKO_GAME_VERSION;

namespace {

// The replay format's reel digit count and cell rows must equal the reel's own constants, so the
// reader's check of a stored reel state matches what SlotReel can hold; changing either without
// the other fails the build.
static_assert(kReplayReelDigits == kReelDigits && kReplayReelRows == kReelCell,
              "the replay reader checks the reel's state as the reel has it");

// The game time between two moves of the reel that spins now (at least 1).
std::int32_t SpinningReelInterval(const RaceState& s) {
  // With no player at the slot this is 1, and a player's spinInterval below 1 is raised to 1, so
  // Pump's moves × interval still grows with the moves; for example, an interval of 0 and a stop
  // after 5 moves waits 5 ms after the spin.
  return IsPlayer(s.slotPlayer) ? std::max(s.players[std::size_t(s.slotPlayer)].spinInterval, 1)
                                : 1;
}

// Play uses this wording only when the limit is kRaceLimitMs, and LoadReplayToWatch adds its own
// ending to it.
constexpr const char* kTooLong = "the race was still running after a million seconds of game time";

std::string Describe(const ReelStop& s) {
  // Players are counted from 1 for the reader: a computer stop of player index 0 after 12 moves on
  // digit 3 reads "the computer stopped player 1's reel after 12 moves on 3".
  return std::string(s.byPerson ? "a person" : "the computer") + " stopped player " +
         std::to_string(s.player + 1) + "'s reel after " + std::to_string(s.moves) + " moves on " +
         std::to_string(s.digit);
}

std::string Describe(const ReplayLanding& l) {
  return "player " + std::to_string(l.player + 1) + " landed on square " +
         std::to_string(l.square) + " after a " + std::to_string(l.count);
}

// The first of `want` and `got` that differ, by the turn it came in.
template <typename Event>
void FirstDifference(const std::vector<Event>& want, const std::vector<Event>& got,
                     ReplayVerdict& verdict) {
  // The scan stops at the first unequal pair, or at the end of the shorter list.
  const std::size_t common = std::min(want.size(), got.size());
  std::size_t i = 0;
  while (i < common && want[i] == got[i]) ++i;
  // If both lists are the same length and fully equal, the verdict is left as it is.
  if (i == want.size() && i == got.size()) return;
  // If both lists have an event at i, the earlier of their turns is used; if one list ran out, the
  // other's extra event gives the turn. For example, with 3 wanted stops and 2 equal played ones,
  // i is 2, the turn is want[2].turn, and the played side reads "nothing more".
  const std::int32_t turn = i < want.size() && i < got.size()
                                ? std::min(want[i].turn, got[i].turn)
                                : (i < want.size() ? want[i].turn : got[i].turn);
  // A difference already found at an earlier or equal turn is kept. Stops are compared before
  // landings, so on a tie the stop's difference wins.
  if (verdict.turn != 0 && verdict.turn <= turn) return;
  verdict.turn = turn;
  const std::string wanted = i < want.size() ? Describe(want[i]) : "nothing more";
  const std::string happened = i < got.size() ? Describe(got[i]) : "nothing more";
  verdict.difference = "the replay says " + wanted + "; the race played: " + happened;
}

}  // namespace

// The played replay is moved into the verdict, so the caller gets back exactly what was compared.
ReplayVerdict CompareRace(const Replay& want, Replay played, const std::string& stuck) {
  ReplayVerdict verdict;
  verdict.played = std::move(played);
  const Replay& got = verdict.played;
  FirstDifference(want.stops, got.stops, verdict);
  FirstDifference(want.outcome.landings, got.outcome.landings, verdict);
  // The stuck reason counts only when no stop or landing differed. Its turn is at least 1, so a
  // race stuck before any slot opened still does not match.
  if (verdict.turn == 0 && !stuck.empty()) {
    verdict.turn = std::max(got.outcome.turns, 1);
    verdict.difference = stuck;
  }
  if (verdict.turn == 0 &&
      (want.outcome.winner != got.outcome.winner || want.outcome.turns != got.outcome.turns)) {
    // The earlier of the two turn counts is used: 10 wanted against 8 played gives turn 8.
    verdict.turn = std::min(want.outcome.turns, got.outcome.turns);
    verdict.difference =
        "the replay says player " + std::to_string(want.outcome.winner + 1) + " won in " +
        std::to_string(want.outcome.turns) + " turns; the race played: player " +
        std::to_string(got.outcome.winner + 1) + " in " + std::to_string(got.outcome.turns);
  }
  // A match is nothing more than no turn having been set by any of the checks above.
  verdict.matches = verdict.turn == 0;
  return verdict;
}

ReplayRecorder::ReplayRecorder(std::array<Bytes, kReplayFiles> files) : files_(std::move(files)) {}

Result<Bytes> ReplayRecorder::Write() const {
  // Only ResultShown sets hasLast_, so until a race reaches its result there is nothing to write.
  if (!hasLast_) return Fail("no race was played to its result");
  return WriteReplay(last_);
}

void ReplayRecorder::RaceStarted(const RaceStart& start) {
  current_ = Replay{};
  current_.gameVersion = kGameVersion;
  // The files are copied now, so a later SetFile changes only races that start afterwards.
  current_.files = files_;
  for (std::size_t i = 0; i < kPlayers; ++i)
    current_.players[i] = ReplaySide{start.names[i], start.controls[i]};
  current_.chance = start.Chance();
  // Input times are stored relative to this start time.
  startMs_ = start.gameMs;
  recording_ = true;
}

void ReplayRecorder::PhaseChanged(Phase phase) {
  // Leaving a race stops the recording. The partial race stays in current_, and last_ keeps the
  // previous finished one.
  if (phase == Phase::Idle) recording_ = false;
}

void ReplayRecorder::SlotOpened(int /*player*/) {
  // Turns count slot openings. Each stop and landing after this is stamped with this count.
  if (recording_) ++current_.outcome.turns;
}

void ReplayRecorder::ReelStopped(const ReelStop& stop, const RaceState& /*race*/) {
  if (!recording_) return;
  current_.stops.push_back(stop);
  current_.stops.back().turn = current_.outcome.turns;
}

void ReplayRecorder::InputTaken(RaceInput input, std::int64_t gameMs) {
  // Stored relative to the race's start: a race started at 5000 ms with a press at 7250 ms stores
  // 2250.
  if (recording_) current_.inputs.push_back({input, gameMs - startMs_});
}

void ReplayRecorder::Landed(const LandingEvent& landing, const RaceState& /*race*/) {
  if (recording_)
    current_.outcome.landings.push_back(
        {current_.outcome.turns, landing.player, landing.count, landing.square});
}

void ReplayRecorder::ResultShown(int winner, std::int64_t /*gameMs*/) {
  if (recording_) {
    current_.outcome.winner = winner;
    // The finished race is copied to last_, and recording ends, so later events cannot change it.
    last_ = current_;
    hasLast_ = true;
    recording_ = false;
  }
}

void RaceJournal::RaceStarted(const RaceStart& /*start*/) {
  stopPress_.reset();
  // The journal runs only when begin and write are both set and begin accepts. Because the
  // recorder observes first, Current() already holds this race's head.
  running_ = begin && write && begin(recorder_.Current());
}

void RaceJournal::End() {
  // Because this returns early when not running, ended is told only once per race, whichever of
  // result or leaving comes first.
  if (!running_) return;
  running_ = false;
  if (ended) ended();
}

void RaceJournal::PhaseChanged(Phase phase) {
  phase_ = phase;
  if (phase == Phase::Idle) End();
}

void RaceJournal::ResultShown(int /*winner*/, std::int64_t /*gameMs*/) {
  End();
}

void RaceJournal::InputTaken(RaceInput input, std::int64_t /*gameMs*/) {
  // The input is read back from the recorder's copy so it carries the relative time. If the
  // recorder is not recording, nothing is written.
  if (!running_ || recorder_.Current().inputs.empty()) return;
  const TimedInput& taken = recorder_.Current().inputs.back();
  // A slot press while the reel spins is a stop press. It is held back here and written only
  // together with its stop.
  if (input == RaceInput::SlotButton && phase_ == Phase::ReelSpinning)
    stopPress_ = taken;
  else
    write(JournalRecord(taken));
}

void RaceJournal::ReelStopped(const ReelStop& /*stop*/, const RaceState& /*race*/) {
  if (!running_ || recorder_.Current().stops.empty()) return;
  const ReelStop& stop = recorder_.Current().stops.back();
  // A person's stop goes out in one write, together with its held press. A computer's stop, or a
  // stop with no held press, is written alone.
  if (stop.byPerson && stopPress_) {
    Bytes both = JournalRecord(*stopPress_);
    const Bytes record = JournalRecord(stop);
    both.insert(both.end(), record.begin(), record.end());
    stopPress_.reset();
    write(std::move(both));
    return;
  }
  write(JournalRecord(stop));
}

bool CatchUp(Scheduler& scheduler, const ReplayPump& pump, const Game& game) {
  // First everything already due runs. Then the scheduler jumps from one due time to the next
  // until every input is taken.
  scheduler.RunDueBy(scheduler.NowMs());
  while (!pump.Done()) {
    const Phase phase = game.session.CurrentPhase();
    const std::int64_t due = scheduler.NextDueMs();
    // The catch-up gives up when the replay is stuck, the race has finished or been left, or
    // nothing is scheduled while inputs remain.
    if (!pump.Stuck().empty() || phase == Phase::Result || phase == Phase::Idle || due < 0)
      return false;
    scheduler.RunDueBy(due);
  }
  return true;
}

Result<> SetUpRace(Game& game, const LoadedReplay& race) {
  if (game.RaceRunning()) return Fail("a race runs");
  game.TakeRaceData(race.data);
  for (int p = 0; p < kPlayers; ++p) {
    const ReplaySide& side = race.replay.players[std::size_t(p)];
    // Players are set one at a time, so a failure for player 2 leaves player 1's controller and
    // name already changed.
    if (!SetControl(game, p, side.control) || !Rename(game, p, side.name))
      return Fail("player " + std::to_string(p + 1) + "'s controller cannot be set");
  }
  if (!game.RestoreChance(race.replay.chance))
    return Fail("the reel's state at the race's start is not one the reel can have");
  return Done{};
}

// The clock, random source, sound and screen are declared before game_, so they exist before game_
// is built from them.
ReplayRun::ReplayRun(const LoadedReplay& loaded)
    : loaded_(loaded), game_(CoreServices{clock_, random_, sound_}, screen_, screen_) {}

Result<ReplayVerdict> ReplayRun::Play(std::int64_t limitMs) {
  const std::string tooLongWhy =
      limitMs == kRaceLimitMs
          ? std::string(kTooLong)
          : "the race was still running after " + std::to_string(limitMs) + " ms of game time";
  const Replay& want = loaded_.replay;
  // A replay whose set-up fails is a failed Play, not a verdict.
  if (Result<> set = SetUpRace(game_, loaded_); !set.ok()) return Fail(set.problem);

  ReplayRecorder recorder(want.files);
  ReplayPump pump(game_, clock_, want);
  RaceObservers observers{&recorder, &pump, watcher_};
  // A seat presses only if its side was a person in the replay. The pump makes those presses.
  RecordedSeat seats[kPlayers] = {{pump, want.players[0].control == Control::Person},
                                  {pump, want.players[1].control == Control::Person}};
  for (int p = 0; p < kPlayers; ++p) game_.SetSeat(p, &seats[p]);
  game_.session.observer = &observers;
  Session& session = game_.session;
  const std::int64_t start = clock_.NowMs();
  game_.StartRace();

  std::string stuck;
  bool tooLong = false;
  while (session.CurrentPhase() != Phase::Result) {
    if (!pump.Stuck().empty()) {
      stuck = pump.Stuck();
      break;
    }
    // A press the race could not reach before the limit (a stop after more
    // moves than fit) is not waited for one move at a time.
    if (clock_.NowMs() - start > limitMs || pump.DueMs() - start > limitMs) {
      stuck = tooLongWhy;
      tooLong = true;
      break;
    }
    const std::int64_t until = clock_.NextDueMs();
    if (until < 0) {
      stuck = std::string("the race stopped with nothing left to run") +
              (session.CurrentPhase() == Phase::SlotWaitingForPerson
                   ? ": a person's slot waits for a press"
                   : "");
      break;
    }
    // Each jump of the manual clock runs every call that falls due at that time, including the
    // reel's ticks and the pump's wake-ups.
    clock_.Advance(until - clock_.NowMs());
  }

  ReplayVerdict verdict =
      CompareRace(want, recorder.HasRace() ? recorder.LastRace() : recorder.Current(), stuck);
  // Stuck only once the limit had come (a press recorded as late as a race
  // can run): no watcher would see it either.
  verdict.tooLong =
      tooLong || (session.CurrentPhase() != Phase::Result && clock_.NowMs() - start >= limitMs);
  // The recorder, the pump and the seats are locals. They are unhooked before LeaveRace, so they
  // hear nothing of the leave and nothing points to them after return.
  game_.session.observer = nullptr;
  game_.LeaveRace();
  for (int p = 0; p < kPlayers; ++p) game_.SetSeat(p, nullptr);
  return verdict;
}

Result<LoadedReplay> LoadReplayToWatch(const std::string& path) {
  Result<LoadedReplay> loaded = LoadReplay(path);
  if (!loaded.ok()) return loaded;
  ReplayRun run(*loaded);
  const Result<ReplayVerdict> verdict = run.Play();
  if (!verdict.ok()) return Fail(verdict.problem);
  // Only a race that runs too long is refused. A replay that goes another way still loads, and its
  // difference shows as it is watched.
  if (verdict->tooLong) return Fail(std::string(kTooLong) + ": it cannot be shown to its end");
  return loaded;
}

ReplayPump::ReplayPump(Game& game, Scheduler& scheduler, const Replay& replay)
    : game_(game), clock_(scheduler), replay_(replay) {
  for (const ReelStop& s : replay.stops)
    if (s.byPerson) personMoves_.push_back(s.moves);
}

ReplayPump::~ReplayPump() {
  // Pending posted calls and wake-ups hold this pointer, so they are cancelled before it goes
  // away.
  Cancel();
}

void ReplayPump::Cancel() {
  if (posted_) clock_.Cancel(posted_);
  if (wake_) clock_.Cancel(wake_);
  // Tokens are zeroed so Later and WakeAt see that nothing is pending.
  posted_ = wake_ = 0;
}

void ReplayPump::RaceStarted(const RaceStart& start) {
  Cancel();
  nextInput_ = nextStop_ = 0;
  startMs_ = start.gameMs;
  spinMs_ = -1;
  running_ = true;
  stuck_.clear();
}

void ReplayPump::PhaseChanged(Phase phase) {
  // Once the race has finished or been left, no further presses are made and pending calls are
  // dropped.
  if (phase == Phase::Idle || phase == Phase::Result) {
    running_ = false;
    Cancel();
    return;
  }
  // Never from inside the step that changed the phase: a press is a
  // person's, and comes in between the game's steps.
  if (running_) Later();
}

void ReplayPump::Later() {
  // Only one posted look is kept at a time. The callback clears the token before Pump runs, so
  // Pump may post again.
  if (posted_) return;
  posted_ = clock_.Post(Call{[](void* self, std::uint64_t, std::uint64_t) {
                               auto& feeder = *static_cast<ReplayPump*>(self);
                               feeder.posted_ = 0;
                               feeder.Pump();
                             },
                             this});
}

void ReplayPump::WakeAt(std::int64_t gameMs) {
  // A new wake-up replaces the old one. wakeMs_ keeps its time for DueMs.
  if (wake_) clock_.Cancel(wake_);
  wakeMs_ = gameMs;
  wake_ = clock_.WakeAt(gameMs, Call{[](void* self, std::uint64_t, std::uint64_t) {
                                       auto& feeder = *static_cast<ReplayPump*>(self);
                                       feeder.wake_ = 0;
                                       feeder.Pump();
                                     },
                                     this});
}

void ReplayPump::GetStuck(std::string why) {
  running_ = false;
  Cancel();
  stuck_ = std::move(why);
  // running_ is cleared first, so Pump's loop ends after this returns.
  if (onStuck) onStuck();
}

void ReplayPump::Pump() {
  Session& session = game_.session;
  const std::vector<TimedInput>& inputs = replay_.inputs;
  while (running_) {
    const Phase phase = session.CurrentPhase();
    const std::int64_t now = clock_.NowMs();
    // When no inputs are left, only a person's waiting slot or spinning reel is stuck. The
    // computer's turns and the board go on by themselves.
    if (nextInput_ >= inputs.size()) {
      if (phase == Phase::SlotWaitingForPerson)
        GetStuck("a person's slot waits for a press, and the replay has none left");
      else if (phase == Phase::ReelSpinning)
        GetStuck("a person's reel was spinning, and the replay has no stop for it");
      return;
    }
    const TimedInput& in = inputs[nextInput_];
    if (in.kind == RaceInput::SlotButton && phase == Phase::ReelSpinning) {
      if (nextStop_ >= personMoves_.size())
        return GetStuck("a person's reel was spinning, and the replay has no stop for it");
      const std::int32_t moves = personMoves_[nextStop_];
      // Once the reel has made at least the recorded moves, the stop is pressed at once and both
      // the input and stop cursors advance.
      if (game_.reel.SpinMoves() >= moves) {
        session.Input(RaceInput::SlotButton);
        ++nextInput_;
        ++nextStop_;
        continue;
      }
      // The reel's move `moves` falls due with its timer's tick that many
      // intervals after the spin; a wake-up due with it but set before it
      // runs first, and looks again after it.
      const std::int32_t interval = SpinningReelInterval(session.State());
      // If this pump did not press the spin, counting starts from the first look.
      if (spinMs_ < 0) spinMs_ = now;
      // For example, a spin at 1000 ms, an interval of 40 and a stop after 12 moves wakes at 1480.
      std::int64_t at = spinMs_ + std::int64_t(moves) * interval;
      if (at <= now) {
        // A wake-up that runs at the move's own time may come before the reel's tick. It looks
        // once more at the same time, then at 1 ms later; retried_ is reset when a spin starts.
        at = retried_ ? now + 1 : now;
        retried_ = true;
      }
      return WakeAt(at);
    }
    const std::int64_t at = startMs_ + in.gameMs;
    if (now < at) return WakeAt(at);
    if (in.kind == RaceInput::Board) {
      // A click taken as the pause began: the step that begins it may fall
      // due at this same moment, after this wake-up. A change of phase
      // looks again; the click waits no later than this moment.
      if (phase != Phase::LandingPause && now == at) return WakeAt(at + 1);
      // A click outside the pause is used up without being passed on.
      if (phase == Phase::LandingPause) session.Input(RaceInput::Board);
      ++nextInput_;
      continue;
    }
    // The input is not used up here: the next change of phase posts another look.
    if (phase != Phase::SlotWaitingForPerson) return;  // the start press waits for the slot
    session.Input(RaceInput::SlotButton);
    // The spin's time is what the wake-up for its stop is counted from.
    spinMs_ = clock_.NowMs();
    retried_ = false;
    ++nextInput_;
  }
}

}  // namespace marupeko
