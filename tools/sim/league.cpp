// SPDX-License-Identifier: GPL-3.0-or-later
#include "league.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "balance.h"
#include "core/data/file_io.h"
#include "core/data/race_data.h"
#include "core/data/sha256.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/null_screen.h"
#include "core/race/roster.h"
#include "options.h"
#include "person.h"
#include "report_figures.h"
#include "simulation.h"

namespace marupeko::sim {

// Once set, each worker's PlayBlock returns empty before its next race, and RunLeague reports what
// was finished with the stopped status.
std::atomic<bool> gLeagueStop{false};

const char* const kLeagueUsage =
    "Usage: marupeko-sim league FILE.ycd FILE.ycd... [OPTION]...\n"
    "  or:  marupeko-sim merge RESULT... [--report FILE.png] [--result FILE]\n"
    "Plays every character against every other, both ways: each race again from\n"
    "the same chance with the seats changed, as --swap does, on every core. Races\n"
    "come in blocks of 50 pairs, each block's chance seeded from the league's seed,\n"
    "the two characters' places in the list and the block alone, so the figures do\n"
    "not depend on the number of workers or shards. The board and tiles are the\n"
    "data set's.\n"
    "\n"
    "  --races N           N races a pair each way, 2N a pair (default 500)\n"
    "  --seed S            the league's seed, 0 to 4294967295 (default 1)\n"
    "  --data DIR          the data set's folder, for the board and the tiles\n"
    "  --jobs N            N workers (default: one a core)\n"
    "  --shard K/N         play only the K-th of N equal shares of the blocks and\n"
    "                      write their counts to the result file\n"
    "  --result FILE       write the counts there (a shard's default:\n"
    "                      league-K-of-N.result)\n"
    "  --report FILE.png   draw the league: who beats whom and how surely, the\n"
    "                      ranking with the 45% and 55% guides, each character's\n"
    "                      numbers\n"
    "  --person            play every block twice more, each character once as a\n"
    "                      person (see --person of a pair's run) against the\n"
    "                      computer, and report both models\n"
    "\n"
    "merge adds shards' result files together (each block once) and prints and\n"
    "draws the same as a run on one machine. Ctrl-C (or SIGTERM) stops a league\n"
    "between two races; the blocks finished are reported (and written), exit\n"
    "status 130. Otherwise the exit status is as for a pair's run.\n";

namespace {

namespace fs = std::filesystem;

// swapPairs counts races a pair plays each way; jobs 0 means one worker a core, and shards 0 means
// the whole league is played.
struct LeagueOptions {
  std::vector<std::string> files;
  int swapPairs = 500;
  std::uint32_t seed = 1;
  std::string data, result, report;
  int jobs = 0;
  int shard = 0, shards = 0;
  bool person = false;
  bool help = false;
};

Result<LeagueOptions> ParseLeague(const std::vector<std::string>& args) {
  LeagueOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help returns at once, skipping every later argument and the check for two files.
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--person") {
      o.person = true;
      continue;
    }
    // Any argument not starting with '-' is a character file, wherever it stands among the
    // options.
    if (!a.starts_with("-")) {
      o.files.push_back(a);
      continue;
    }
    if (a != "--races" && a != "--seed" && a != "--data" && a != "--jobs" && a != "--shard" &&
        a != "--result" && a != "--report")
      return Fail("unknown option '" + a + "'");
    // The next argument is always taken as the value, even if it starts with '-', so only a
    // missing or empty one is refused.
    if (i + 1 >= args.size() || args[i + 1].empty()) return Fail(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--races") {
      if (Result<> r = RacesOption(v, o.swapPairs); !r.ok()) return Fail(r.problem);
    } else if (a == "--seed") {
      if (Result<> r = SeedOption(v, o.seed); !r.ok()) return Fail(r.problem);
    } else if (a == "--jobs") {
      if (!WholeNumber(v, o.jobs) || o.jobs < 1 || o.jobs > 1024)
        return Fail("--jobs takes a whole number from 1 to 1024, not '" + v + "'");
    } else if (a == "--shard") {
      // E.g. "2/4" gives shard 2 of 4; "0/4", "5/4" and "4" are refused.
      const std::size_t slash = v.find('/');
      if (slash == std::string::npos || !WholeNumber(v.substr(0, slash), o.shard) ||
          !WholeNumber(v.substr(slash + 1), o.shards) || o.shards < 1 || o.shard < 1 ||
          o.shard > o.shards)
        return Fail("--shard takes K/N, 1 <= K <= N, not '" + v + "'");
    } else if (a == "--data") {
      o.data = v;
    } else if (a == "--result") {
      o.result = v;
    } else {
      // Only --report is left at this point.
      o.report = v;
    }
  }
  if (o.files.size() < 2) return Fail("a league needs two character files or more");
  // E.g. --shard 2/4 with no --result writes league-2-of-4.result.
  if (o.shards && o.result.empty())
    o.result = "league-" + std::to_string(o.shard) + "-of-" + std::to_string(o.shards) + ".result";
  return o;
}

// The SHA-256 of the bytes as hex, kept in the table for the board and for each character file.
std::string Digest(const Bytes& bytes) {
  return HexOf(Sha256(bytes));
}

// Everything a worker reads and nothing it writes.
struct LeagueSetup {
  // Shared by every worker thread; none of them writes to it.
  RaceData data;
  std::vector<CharacterLoad> loads;
  std::uint32_t seed = 1;
  bool person = false;
};

// One block of one pair: `size` races and each again with the seats changed,
// from the block's own chance. `personSide` 0 or 1 plays that character as
// a person. Empty when the league was stopped first.
std::optional<PairCounts> PlayBlock(const LeagueSetup& setup, int first, int second, int block,
                                    int size, int personSide, std::atomic<std::int64_t>& racesDone,
                                    const std::atomic<bool>& failed, std::string& why) {
  // Each block makes its own clock, chance, screen and game, so blocks share only the setup and
  // the atomics, and its races depend on the seed, the pair and the block alone, not on the worker
  // that plays it.
  ManualScheduler clock;
  GameRandom random(BlockSeed(setup.seed, first, second, block));
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  game.TakeRaceData(setup.data);
  const CharacterLoad& a = setup.loads[std::size_t(first)];
  const CharacterLoad& b = setup.loads[std::size_t(second)];
  RegisterCharacter(game, 0, a);
  RegisterCharacter(game, 1, b);
  // Both seats are played by the computer; the person model, when there is one, is an extra
  // observer passed to PlayRace.
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  BalanceObserver balance(game);
  // The file names are left empty because a block's figures are only counted, never written.
  balance.SwapSeats(a, b, {});
  std::unique_ptr<PersonModel> person;
  if (personSide >= 0) person = std::make_unique<PersonModel>(game, clock);
  RaceObservers observers{&balance, person.get()};
  game.session.observer = &observers;
  // Declared after the observers, so it is destroyed before them: the race is left and the game
  // stops pointing at them before they go, on every return.
  struct Detach {
    Game& game;
    ~Detach() {
      game.LeaveRace();
      game.session.observer = nullptr;
    }
  } detach{game};

  for (int race = 1; race <= 2 * size; ++race) {
    // Checked before each race, so a stop or another worker's failure takes effect between races,
    // and a block cut short is returned empty and counts for nothing.
    if (gLeagueStop.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
      return std::nullopt;
    // The seats change between races, with the last race left.
    if (race > 1) game.LeaveRace();
    balance.BeginRace(race);
    // The person follows its character: with personSide 1, odd races put it in seat 1 and even
    // races, with the seats changed, in seat 0.
    if (person) person->SetSeat(race % 2 == 0 ? 1 - personSide : personSide);
    // Any end but Over fills `why`, which is what tells the worker a race failed rather than that
    // the league was stopped.
    if (const RaceEnd end = PlayRace(game, clock, person.get()); end != RaceEnd::Over) {
      why = "characters " + std::to_string(first + 1) + " and " + std::to_string(second + 1) +
            ", block " + std::to_string(block) + ", race " + std::to_string(race) + " of seed " +
            std::to_string(setup.seed) +
            (end == RaceEnd::Idle ? ": stopped before its end, nothing was left to run"
                                  : ": still running after a million seconds of game time");
      return std::nullopt;
    }
    racesDone.fetch_add(1, std::memory_order_relaxed);
  }
  const BalanceFigures& f = balance.Figures();
  PairCounts c;
  // A person block gives only the person side's counts; characterWins is indexed by character, not
  // seat, so it counts the wins of the character the person played.
  if (personSide >= 0) {
    const std::size_t s = std::size_t(personSide);
    c.personRaces[s] = f.races;
    c.personWins[s] = f.characterWins[s];
    c.aimedStops[s] = person->AimedStops();
    c.personStops[s] = person->Stops();
    return c;
  }
  c.races = f.races;
  c.wins = {f.characterWins[0], f.characterWins[1]};
  c.firstMoverWins = f.seatWins[0];
  // Kept as sums, so the counts of separate blocks, workers and shards simply add together.
  for (int t : f.turns) {
    c.turns += t;
    c.turnsSquared += std::int64_t(t) * t;
  }
  for (std::int64_t ms : f.gameMs) c.gameMs += ms;
  c.forwardWalks = f.characterForwardWalks;
  c.hungryWalks = f.characterHungryWalks;
  return c;
}

std::string Duration(double seconds) {
  // Rounded to whole seconds, e.g. 3725.4 gives "1 h 02 min" and 75 gives "1 min 15 s".
  const long s = long(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld h %02ld min", s / 3600, s / 60 % 60);
  else if (s >= 60)
    std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld s", s);
  return text;
}

// The league's picture is drawn from its result file's text.
ReportFigures LeagueReport(const LeagueTable& table) {
  ReportFigures figures;
  figures.picture = "league";
  // The picture is given exactly the text of the result file, so a merged table draws the same
  // picture as a run on one machine.
  figures.Set("result", LeagueResultText(table));
  return figures;
}

// The table, the picture and the result file of what was played.
int Report(const LeagueTable& table, const std::string& report, const std::string& program,
           const std::string& result, bool printTable, std::ostream& out, std::ostream& err) {
  // The result file is written first, then the table is printed, then the picture drawn; the first
  // failure returns 1 and skips what follows it.
  if (!result.empty()) {
    const std::string text = LeagueResultText(table);
    if (const Result<> w = WriteWholeFile(result, AsBytes(text)); !w.ok()) {
      err << w.problem << "\n";
      return 1;
    }
  }
  if (printTable) table.Write(out);
  if (!report.empty())
    if (const Result<> drawn = DrawReport(program, report, LeagueReport(table)); !drawn.ok()) {
      err << drawn.problem << "\n";
      return 1;
    }
  return 0;
}

}  // namespace

int RunLeague(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::string& programFolder, bool progress) {
  const Result<LeagueOptions> parsed = ParseLeague(args);
  if (!parsed.ok()) {
    err << "marupeko-sim league: " << parsed.problem
        << "\nTry 'marupeko-sim league --help' for more information.\n";
    return 2;
  }
  const LeagueOptions& o = *parsed;
  if (o.help) {
    out << kLeagueUsage;
    return 0;
  }

  LeagueSetup setup;
  setup.seed = o.seed;
  setup.person = o.person;
  setup.data = LoadRaceData(o.data.empty() ? DataFolder(".", programFolder) : o.data);
  LeagueTable table;
  table.seed = o.seed;
  table.swapPairs = o.swapPairs;
  table.person = o.person;
  // Problems with the board, the tiles and every character file are gathered, so all of them are
  // printed at once before returning 1.
  std::vector<std::string> problems;
  if (!setup.data.board.ok())
    problems.push_back(
        setup.data.PathOf(kBoardFile) + ": " +
        (setup.data.board.problem.empty() ? "cannot be opened" : setup.data.board.problem));
  if (!setup.data.tiles.ok())
    problems.push_back(
        setup.data.PathOf(kTileFile) + ": " +
        (setup.data.tiles.problem.empty() ? "cannot be opened" : setup.data.tiles.problem));
  // The board file is read a second time only for its digest, and no digest is kept when it cannot
  // be read.
  if (const FileReadResult board = ReadWholeFile(setup.data.PathOf(kBoardFile)); board.ok())
    table.boardDigest = Digest(board.bytes);
  for (const std::string& file : o.files) {
    CharacterLoad load = LoadCharacter(file);
    // Each character file is also read as raw bytes for its digest.
    const FileReadResult bytes = ReadWholeFile(file);
    if (!load.ok() || !bytes.ok()) {
      problems.push_back(file + ": " + (load.problem.empty() ? "cannot be opened" : load.problem));
      continue;
    }
    LeagueCharacter c;
    // Only the file name goes into the table, not the folder it came from.
    c.file = fs::path(file).filename().string();
    c.name = load.archive.header.name;
    c.digest = Digest(bytes.bytes);
    c.stamina = load.sheet.stamina;
    c.spinInterval = load.sheet.spinInterval;
    c.spinStep = load.sheet.spinStep;
    c.arrowRow = load.sheet.arrowRow;
    table.characters.push_back(std::move(c));
    setup.loads.push_back(std::move(load));
  }
  if (!problems.empty()) {
    for (const std::string& p : problems) err << p << "\n";
    return 1;
  }
  std::string reportProgram;
  // The drawing program is looked for before any race is played, so a missing one fails at once
  // rather than after the whole league.
  if (!o.report.empty()) {
    Result<std::string> program = ReportProgramFor(o.report, programFolder);
    if (!program.ok()) {
      err << program.problem << "\n";
      return 1;
    }
    reportProgram = *std::move(program);
  }
  // The game starts with two characters of its own; the league's go in
  // their places block by block.
  setup.data.characters[0] = setup.loads[0];
  setup.data.characters[1] = setup.loads[1];
  table.Clear();

  // The blocks, pair by pair; a shard takes an equal run of them.
  struct Unit {
    int first, second, block;
  };
  std::vector<Unit> units;
  const int n = int(table.characters.size());
  // Each pair i < j appears once, since both ways come from the swapped replays; units run pair by
  // pair, block by block, e.g. 3 characters with 10 blocks give 30 units.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int b = 0; b < table.Blocks(); ++b) units.push_back({i, j, b});
  std::size_t from = 0, to = units.size();
  if (o.shards) {
    // E.g. 30 units in 4 shards give the runs 0 to 7, 7 to 15, 15 to 22 and 22 to 30, so every
    // unit falls in exactly one shard.
    from = units.size() * std::size_t(o.shard - 1) / std::size_t(o.shards);
    to = units.size() * std::size_t(o.shard) / std::size_t(o.shards);
  }
  std::int64_t planned = 0;
  for (std::size_t u = from; u < to; ++u)
    planned += 2 * table.BlockSize(units[u].block) * (o.person ? 3 : 1);

  // hardware_concurrency may report 0, so at least one worker is started.
  const int jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{from};
  std::atomic<std::int64_t> racesDone{0};
  std::atomic<bool> failed{false};
  std::atomic<int> running{jobs};
  std::mutex lock;
  std::string failure;
  auto work = [&] {
    std::string why;
    // The atomic counter hands each unit to exactly one worker.
    for (std::size_t u = next++; u < to; u = next++) {
      const Unit& unit = units[u];
      const int size = table.BlockSize(unit.block);
      PairCounts counts;
      bool whole = true;
      // Side -1 is the computer-only block; with --person, sides 0 and 1 follow, and the loop ends
      // at the first block that comes back empty.
      for (int side = -1; side <= (o.person ? 1 : -1) && whole; ++side) {
        const std::optional<PairCounts> played = PlayBlock(
            setup, unit.first, unit.second, unit.block, size, side, racesDone, failed, why);
        if (played)
          counts += *played;
        else
          whole = false;
      }
      if (!why.empty()) {
        const std::lock_guard<std::mutex> hold(lock);
        // Only the first failure's message is kept, and setting `failed` makes every other worker
        // stop before its next race.
        if (!failed.exchange(true)) failure = why;
      }
      // A unit cut short is not added, so the table only ever holds whole blocks, and this worker
      // takes no more units.
      if (!whole) break;
      const std::lock_guard<std::mutex> hold(lock);
      // The table is shared by all workers, so adding to it is done under the lock; `done` records
      // that this block has been counted.
      const int k = table.PairIndex(unit.first, unit.second);
      table.pairs[std::size_t(k)] += counts;
      table.done[std::size_t(k)][std::size_t(unit.block)] = true;
    }
    // The progress loop below waits until this count reaches zero.
    --running;
  };
  // A stream fills its locale's table of widened characters on first use;
  // filled here, before the workers, they only read it.
  static_cast<void>(GameRandom(o.seed).SaveState());
  const auto began = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int w = 0; w < jobs; ++w) workers.emplace_back(work);
  auto seconds = [&began] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  };
  bool shown = false;
  // Polls until every worker has finished; without progress it only waits, 20 ms at a time.
  while (running > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(progress ? 250 : 20));
    if (!progress) continue;
    const double s = seconds();
    const std::int64_t done = racesDone;
    const double rate = s > 0 ? double(done) / s : 0;
    // The line is rewritten in place with a carriage return, e.g. 1000 of 5000 races after 10 s is
    // 100 a second with "40 s left".
    err << "\rleague: " << done << " of " << planned << " races, " << std::int64_t(rate)
        << " a second, "
        << (rate > 0 ? Duration(double(planned - done) / rate) + " left" : "starting") << "    "
        << std::flush;
    shown = true;
  }
  for (std::thread& w : workers) w.join();
  if (shown) err << "\n";
  // A failed race returns 3 before anything is reported or written.
  if (failed) {
    err << "marupeko-sim: " << failure << "\n";
    return 3;
  }
  const double s = seconds();
  int status = 0;
  if (o.shards) {
    // A shard writes only its result file; the table and the picture come from merging.
    status = Report(table, {}, {}, o.result, false, out, err);
    if (status == 0)
      out << "shard " << o.shard << "/" << o.shards << ": " << table.RacesPlayed()
          << " races written to " << o.result << "\n";
  } else {
    status = Report(table, o.report, reportProgram, o.result, true, out, err);
  }
  // How fast goes beside the figures, so that they stay the same bytes.
  out.flush();
  err << "league: " << racesDone << " races in " << Duration(s) << ", "
      << std::int64_t(s > 0 ? double(racesDone) / s : 0) << " a second, " << jobs
      << (jobs == 1 ? " worker" : " workers") << "\n";
  if (gLeagueStop) {
    err << "league: stopped; the blocks finished are reported\n";
    // The stopped status replaces only success; a failure to write or draw keeps its own status.
    if (status == 0) status = kLeagueStopped;
  }
  return status;
}

int RunMerge(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::string& programFolder) {
  std::vector<std::string> files;
  std::string report, result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help is honoured wherever it stands among the arguments.
    if (a == "--help" || a == "-h") {
      out << kLeagueUsage;
      return 0;
    }
    if (a == "--report" || a == "--result") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        err << "marupeko-sim merge: " << a << " needs a value\n";
        return 2;
      }
      (a == "--report" ? report : result) = args[++i];
    } else if (a.starts_with("-")) {
      err << "marupeko-sim merge: unknown option '" << a << "'\n";
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    err << "marupeko-sim merge: no result files\n";
    return 2;
  }
  std::string reportProgram;
  if (!report.empty()) {
    Result<std::string> program = ReportProgramFor(report, programFolder);
    if (!program.ok()) {
      err << program.problem << "\n";
      return 1;
    }
    reportProgram = *std::move(program);
  }
  LeagueTable table;
  for (const std::string& file : files) {
    const FileReadResult bytes = ReadWholeFile(file);
    if (!bytes.ok()) {
      err << file << ": " << (bytes.problem.empty() ? "cannot be opened" : bytes.problem) << "\n";
      return 1;
    }
    const Result<LeagueTable> read =
        ReadLeagueResult(std::string(bytes.bytes.begin(), bytes.bytes.end()));
    if (!read.ok()) {
      err << file << ": " << read.problem << "\n";
      return 1;
    }
    // The files are added in the order given, and the first one that cannot be read or merged
    // stops the merge with status 1.
    if (const Result<> merged = MergeLeague(table, *read); !merged.ok()) {
      err << file << ": " << merged.problem << "\n";
      return 1;
    }
  }
  return Report(table, report, reportProgram, result, true, out, err);
}

}  // namespace marupeko::sim
