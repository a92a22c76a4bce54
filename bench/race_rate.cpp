// SPDX-License-Identifier: GPL-3.0-or-later
// Races per CPU second and heap allocations per race on the default data set:
// 1,000 races between two computers on the manual clock, three ways taking
// turns in one process: the simulator's way (a screen that shows nothing, so
// that the reel and the camera move in one go and nothing is drawn), the full
// way (a screen that shows everything, every tick run as the window runs it:
// the simulator's way before it skipped anything), and the simulator's way on
// the scheduler before today's (a multimap of std::function and a map of due
// times, kept below as it was).
//   race_rate [RACES]
// Prints each figure beside its floor and exits 1 when one is missed: at most
// 200 allocations a race (a count, the same on any machine: the scheduler
// allocates nothing once warm, what is left are the log's lines), at least
// kOverFull times the full way's races per CPU second and at least kOverOld
// times the old scheduler's (ratios of runs in one process on the same races,
// so a busy machine slows both sides alike; each floor sits above half its
// figure, so code twice as slow misses it).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <type_traits>

#include "core/data/race_data.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/null_screen.h"
#include "core/race/roster.h"

namespace {

// Every allocation of the process is counted.
std::size_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace marupeko {
namespace {

// The scheduler before: a multimap of std::function keyed by due time and
// token, a map from token to due time, a map of posted calls.
class OldManualScheduler : public Scheduler {
 public:
  std::int64_t NowMs() const override { return now_; }
  Token PostCall(Call::Fn fn, void* self, std::uint64_t a, std::uint64_t b) override {
    return Post(std::function<void()>(Call{fn, self, a, b}));
  }
  Token WakeCall(std::int64_t dueMs, Call::Fn fn, void* self, std::uint64_t a,
                 std::uint64_t b) override {
    return WakeAt(dueMs, std::function<void()>(Call{fn, self, a, b}));
  }
  Token Post(std::function<void()> fn) override {
    const Token t = next_++;
    posted_.emplace(t, std::move(fn));
    return t;
  }
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) override {
    const Token t = next_++;
    wakes_.emplace(std::make_pair(dueMs, t), std::move(fn));
    dueOf_[t] = dueMs;
    return t;
  }
  void Cancel(Token token) override {
    if (posted_.erase(token)) return;
    auto it = dueOf_.find(token);
    if (it == dueOf_.end()) return;
    wakes_.erase(std::make_pair(it->second, token));
    dueOf_.erase(it);
  }
  void Advance(std::int64_t ms) {
    const std::int64_t end = now_ + ms;
    RunPosted();
    while (!wakes_.empty() && wakes_.begin()->first.first <= end) {
      auto it = wakes_.begin();
      now_ = std::max(now_, it->first.first);
      auto fn = std::move(it->second);
      dueOf_.erase(it->first.second);
      wakes_.erase(it);
      fn();
      RunPosted();
    }
    now_ = std::max(now_, end);
  }
  std::int64_t NextDueMs() const override {
    return wakes_.empty() ? -1 : wakes_.begin()->first.first;
  }
  void Hold(bool /*held*/) override {}
  void SetLimit(std::int64_t /*gameMs*/) override {}  // one machine: never limited
  void RunDueBy(std::int64_t gameMs) override { Advance(std::max(gameMs - now_, std::int64_t{0})); }

 private:
  void RunPosted() {
    while (!posted_.empty()) {
      auto fn = std::move(posted_.begin()->second);
      posted_.erase(posted_.begin());
      fn();
    }
  }
  std::int64_t now_ = 0;
  Token next_ = 1;
  std::multimap<std::pair<std::int64_t, Token>, std::function<void()>> wakes_;
  std::map<Token, std::int64_t> dueOf_;
  std::map<Token, std::function<void()>> posted_;
};

struct Run {
  double cpuSeconds = 0;
  std::size_t allocations = 0;
  int landings = 0;
};

class CountLandings : public RaceObserver {
 public:
  void Landed(const LandingEvent&, const RaceState&) override { ++landings; }
  int landings = 0;
};

constexpr double kOverFull = 1.6;
constexpr double kOverOld = 1.3;

// A screen that shows everything and draws nothing: every tick runs.
class ShowingScreen : public NullScreen {
 public:
  ShowingScreen() : NullScreen(false) {}
};

// One game on one scheduler and one screen, a computer against a computer.
// The first race warms up what the game keeps (the log, the queues).
template <typename Clock, typename Screen>
class Player {
 public:
  explicit Player(const RaceData& data)
      : game_(CoreServices{clock_, random_, sound_}, screen_, screen_) {
    game_.TakeRaceData(data);
    for (int p = 0; p < kPlayers; ++p) SetControl(game_, p, Control::Computer);
    game_.session.observer = &landings_;
    Race();
  }
  ~Player() { game_.LeaveRace(); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Plays `races` more races into the run's figures.
  void Play(int races) {
    const std::size_t allocationsBefore = allocations;
    const std::clock_t began = std::clock();
    for (int i = 0; i < races; ++i) Race();
    run.cpuSeconds += double(std::clock() - began) / CLOCKS_PER_SEC;
    run.allocations += allocations - allocationsBefore;
    run.landings = landings_.landings;
  }

  Run run;

 private:
  void Race() {
    game_.StartRace();
    if constexpr (std::is_same_v<Clock, ManualScheduler>) {
      // As the simulator drives it: a whole race in one run of the queue.
      const Session& session = game_.session;
      clock_.RunUntilDone([&session] { return session.CurrentPhase() == Phase::Result; },
                          std::numeric_limits<std::int64_t>::max());
    } else {
      while (game_.session.CurrentPhase() != Phase::Result && clock_.NextDueMs() >= 0)
        clock_.Advance(clock_.NextDueMs() - clock_.NowMs());
    }
  }

  Clock clock_;
  GameRandom random_{1};
  NullSound sound_;
  Screen screen_;
  CountLandings landings_;
  Game game_;
};

}  // namespace
}  // namespace marupeko

int main(int argc, char** argv) {
  using namespace marupeko;
  const int races = argc > 1 ? std::atoi(argv[1]) : 1000;
  const RaceData data = LoadRaceData(GAME_DATA_DIR);
  if (!data.board.ok() || !data.characters[0].ok() || !data.characters[1].ok() ||
      !data.tiles.ok()) {
    std::fprintf(stderr, "race_rate: the default data set did not load from %s\n", GAME_DATA_DIR);
    return 1;
  }
  // The three take turns, a tenth of the races at a time, the one to start
  // changing each turn: a change in the machine's load counts against all
  // alike.
  Player<ManualScheduler, NullScreen> nowPlayer(data);
  Player<ManualScheduler, ShowingScreen> fullPlayer(data);
  Player<OldManualScheduler, NullScreen> oldPlayer(data);
  constexpr int kTurns = 10;
  for (int turn = 0; turn < kTurns; ++turn) {
    const int n = races * (turn + 1) / kTurns - races * turn / kTurns;
    if (turn % 2 == 0) {
      nowPlayer.Play(n);
      fullPlayer.Play(n);
      oldPlayer.Play(n);
    } else {
      oldPlayer.Play(n);
      fullPlayer.Play(n);
      nowPlayer.Play(n);
    }
  }
  const Run& now = nowPlayer.run;
  const Run& full = fullPlayer.run;
  const Run& old = oldPlayer.run;
  if (now.landings != old.landings || now.landings != full.landings) {
    std::fprintf(stderr, "race_rate: the three played different races\n");
    return 1;
  }
  const double perRace = double(now.allocations) / races;
  const double rateNow = races / now.cpuSeconds, rateFull = races / full.cpuSeconds,
               rateOld = races / old.cpuSeconds;
  const double overFull = rateNow / rateFull, overOld = rateNow / rateOld;
  std::printf("races per CPU second: %.0f (the full way: %.0f, the old scheduler: %.0f)\n", rateNow,
              rateFull, rateOld);
  std::printf("speed-up over the full way: %.2f  (floor: %.2f at least)\n", overFull, kOverFull);
  std::printf("speed-up over the old scheduler: %.2f  (floor: %.2f at least)\n", overOld, kOverOld);
  std::printf("heap allocations a race: %.1f  (floor: 200 at most; the old scheduler: %.1f)\n",
              perRace, double(old.allocations) / races);
  const bool ok = perRace <= 200 && overFull >= kOverFull && overOld >= kOverOld;
  if (!ok) std::printf("race_rate: a floor was missed\n");
  return ok ? 0 : 1;
}
