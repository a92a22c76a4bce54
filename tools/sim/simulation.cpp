// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation.h"

#include "core/data/result.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <sstream>

#include "balance.h"
#include "core/data/file_io.h"
#include "core/data/race_data.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/messages.h"
#include "core/race/null_screen.h"
#include "core/race/replay.h"
#include "core/race/roster.h"
#include "league.h"
#include "options.h"
#include "person.h"
#include "report_figures.h"

namespace marupeko::sim {

// This text is printed by --help. The exit statuses 1, 2 and 3 that it lists are the ones Run
// returns below.
const char* const kUsage =
    "Usage: marupeko-sim [OPTION]...\n"
    "  or:  marupeko-sim --replay FILE [--transcript FILE]\n"
    "  or:  marupeko-sim league FILE.ycd... [OPTION]...  (see league --help)\n"
    "  or:  marupeko-sim merge RESULT... [--report FILE.png] [--result FILE]\n"
    "Plays many races between two computer players with the game's own rules and\n"
    "timings, without a window, to balance boards and characters. The clock is\n"
    "simulated and jumps from one event to the next, so a race takes a fraction of\n"
    "a millisecond. One random source drives every race; the reel is filled once\n"
    "before race 1 and the races follow one another as in one game, so the same\n"
    "seed always gives the same races.\n"
    "\n"
    "  --races N           play N races (default 1000)\n"
    "  --seed S            seed the random source with S, 0 to 4294967295\n"
    "                      (default 1)\n"
    "  --data DIR          read the data set from DIR as the game reads it\n"
    "                      (default: the current folder; when it holds none of\n"
    "                      the game's data files, the installed data folder)\n"
    "  --player1 FILE.ycd  player 1's character from FILE.ycd instead\n"
    "  --player2 FILE.ycd  player 2's character from FILE.ycd instead\n"
    "  --transcript FILE   write one JSON object a line (UTF-8, LF) to FILE for\n"
    "                      every turn, landing and result (see below)\n"
    "  --save-replay FILE  write the last race played as a replay (.mprp), with\n"
    "                      the data it was played with inside it\n"
    "  --replay FILE       play a replay on the game's rules from the data inside\n"
    "                      it (no data folder is read) and check that every stop,\n"
    "                      every landing and the outcome come out as it says;\n"
    "                      --transcript writes that race's transcript. Prints\n"
    "                      'replay: matches', then winner (1 or 2), turns and\n"
    "                      landings (the walks that ended, the bonus and back\n"
    "                      walks included), or 'replay: differs' and the first\n"
    "                      turn that went another way\n"
    "  --balance           also print the balance figures below\n"
    "  --swap              play every race twice from the same random and reel\n"
    "                      state, the second time with the two characters in\n"
    "                      each other's seats (--races N plays N pairs); adds\n"
    "                      the first mover's edge and each character's edge\n"
    "  --report FILE.png   draw the balance figures as one picture: race\n"
    "                      lengths, win shares with their margins and the\n"
    "                      board's squares coloured by landings; a path that\n"
    "                      cannot be written fails before any race is played\n"
    "  --person 1|2        play that side as a person: where its reel is slow\n"
    "                      enough to aim (a digit stays 250 ms in its cell or\n"
    "                      longer) it stops the reel on the digit that walks\n"
    "                      to the best square; elsewhere it plays as the\n"
    "                      computer. With --swap it stays with its character.\n"
    "                      Adds person (the side) and person_aimed_stops\n"
    "  -h, --help          print this help and exit\n"
    "      --version       print the version and exit\n"
    "\n"
    "Prints one 'key: value' line each: seed, races, player1_wins, player2_wins,\n"
    "mean_turns and median_turns (both players' turns of a race together), and\n"
    "races_per_second. --balance, --swap and --report add: player1_share and\n"
    "player2_share (each with its 95% Wilson interval), player1_edge (points from\n"
    "50% and whether that is more than chance at 95%); with --swap swap_pairs,\n"
    "first_mover_share and _edge, and for character1 (player 1's own) and\n"
    "character2 the file, _share and _edge (wins in either seat); turns_mean,\n"
    "turns_sd, game_seconds_mean, game_seconds_sd (sd: the sample's standard\n"
    "deviation); player1_hungry_walks and player2_hungry_walks (the share of\n"
    "walks on the reel's digit begun hungry, so halved); met_KIND for each kind\n"
    "of square (walks that ended on one); landings (walks that ended on each\n"
    "square, from square 0).\n"
    "\n"
    "Transcript lines (written without the spaces shown here after commas):\n"
    "  turn     when a player's slot opens (a player who rests a turn writes\n"
    "           nothing): {\"race\":R, \"event\":\"turn\", \"player\":P}\n"
    "  landing  when a walk has ended: {\"race\":R, \"event\":\"landing\",\n"
    "           \"player\":P, \"walk\":\"forward\"|\"back\"|\"bonus\", \"count\":N,\n"
    "           \"square\":Q, \"kind\":\"KIND\", \"log\":[...], \"players\":[{\"square\":..,\n"
    "           \"quarter\":.., \"stamina\":.., \"hungry\":.., \"state\":..}, {...}]}.\n"
    "           count is the reel's digit or the value of the back or advance\n"
    "           square that started the walk (not the distance walked), square\n"
    "           the one landed on, kind its kind name (\"other\" for names the game\n"
    "           does not know), log the whole message log from the top, players\n"
    "           both players before the square's effect (state 0 playing, 5\n"
    "           resting, 9 first in, 10 second in).\n"
    "  over     when the result is shown: {\"race\":R, \"event\":\"over\",\n"
    "           \"winner\":P, \"turns\":T, \"virtual_ms\":MS}, T turns in this race,\n"
    "           MS of game time since its start.\n"
    "\n"
    "Exit status:\n"
    "  0  done (a replay matched)\n"
    "  1  a data file is missing or refused (one line per file, with the reason),\n"
    "     or a replay cannot be read (with the reason)\n"
    "  2  a usage error\n"
    "  3  a race still running after a million seconds of game time, or stopped\n"
    "     with nothing left to run\n"
    "  4  a replay that went another way\n";

namespace {

// A JSON string: raw UTF-8, with only quotes, backslashes and control
// characters escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  // The bytes are read as unsigned, so UTF-8 bytes of 0x80 and up are not taken as control
  // characters and pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

const char* WalkName(std::int32_t kind) {
  // Any walk kind other than Back or Bonus is written as "forward".
  switch (kind) {
    case WalkKind::Back:
      return "back";
    case WalkKind::Bonus:
      return "bonus";
    default:
      return "forward";
  }
}

std::string KindName(std::int32_t kind) {
  return KindRow(kind).name;
}

// Follows the races and writes the transcript, if there is one.
class Recorder : public RaceObserver {
 public:
  // With a null stream nothing is written, but turns and the winner are still counted, because Run
  // reads them for its summary.
  explicit Recorder(std::ostream* transcript) : out_(transcript) {}

  // Only the race number and the turn count are reset. winner_ is overwritten when the result is
  // shown.
  void BeginRace(int race) {
    race_ = race;
    turns_ = 0;
  }
  void RaceStarted(const RaceStart& start) override { startMs_ = start.gameMs; }
  int Turns() const { return turns_; }
  int Winner() const { return winner_; }

  // The transcript numbers the players 1 and 2.
  void SlotOpened(int player) override {
    // Every opened slot counts as a turn, for both players together. A player who rests a turn
    // opens no slot and so adds nothing.
    ++turns_;
    if (out_)
      *out_ << "{\"race\":" << race_ << ",\"event\":\"turn\",\"player\":" << player + 1 << "}\n";
  }

  void Landed(const LandingEvent& landing, const RaceState& s) override {
    if (!out_) return;
    std::ostream& o = *out_;
    o << "{\"race\":" << race_ << ",\"event\":\"landing\",\"player\":" << landing.player + 1
      << ",\"walk\":\"" << WalkName(landing.walk) << "\",\"count\":" << landing.count
      << ",\"square\":" << landing.square << ",\"kind\":" << Quoted(KindName(landing.kind))
      << ",\"log\":[";
    // Each log entry is written after a comma unless it is the first, so the array is valid JSON.
    for (std::size_t i = 0; i < s.log.size(); ++i) o << (i ? "," : "") << Quoted(s.log[i]);
    o << "],\"players\":[";
    for (std::size_t i = 0; i < 2; ++i) {
      const PlayerRecord& p = s.players[i];
      o << (i ? "," : "") << "{\"square\":" << p.square << ",\"quarter\":" << p.quarter
        << ",\"stamina\":" << p.stamina << ",\"hungry\":" << (p.hungry ? "true" : "false")
        << ",\"state\":" << p.state << "}";
    }
    o << "]}\n";
  }

  void ResultShown(int winner, std::int64_t gameMs) override {
    winner_ = winner;
    if (out_)
      *out_ << "{\"race\":" << race_ << ",\"event\":\"over\",\"winner\":" << winner + 1
            << ",\"turns\":" << turns_ << ",\"virtual_ms\":" << gameMs - startMs_ << "}\n";
  }

 private:
  std::ostream* out_;
  int race_ = 0;
  int turns_ = 0;
  int winner_ = 0;
  std::int64_t startMs_ = 0;
};

// The arguments are read left to right. --help and --version return at once, so any later argument
// is never checked.
Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      return o;
    }
    if (a == "--version") {
      o.version = true;
      return o;
    }
    // These two flags take no value. Each one just sets its own field.
    if (a == "--balance" || a == "--swap") {
      (a == "--swap" ? o.swap : o.balance) = true;
      continue;
    }
    // Anything that is not a known value option fails here. The message calls it an option when it
    // starts with '-', and an argument otherwise.
    if (a != "--races" && a != "--seed" && a != "--data" && a != "--player1" && a != "--player2" &&
        a != "--transcript" && a != "--save-replay" && a != "--replay" && a != "--report" &&
        a != "--person")
      return Fail(std::string(a.starts_with('-') ? "unknown option '" : "unknown argument '") + a +
                  "'");
    if (i + 1 >= args.size()) return Fail(a + " needs a value");
    // The next argument is taken as the value whatever it looks like. For example, "--data --swap"
    // sets the data folder to "--swap".
    const std::string& v = args[++i];
    if (a == "--races") {
      if (Result<> r = RacesOption(v, o.races); !r.ok()) return Fail(r.problem);
    } else if (a == "--seed") {
      if (Result<> r = SeedOption(v, o.seed); !r.ok()) return Fail(r.problem);
    } else if (a == "--person") {
      // Only "1" or "2" is accepted, so v[0] - '0' is the seat number 1 or 2.
      if (v != "1" && v != "2") return Fail("--person takes 1 or 2, not '" + v + "'");
      o.person = v[0] - '0';
    } else if (v.empty()) {
      return Fail(a + " needs a value");
    } else if (a == "--data") {
      o.data = v;
    } else if (a == "--player1") {
      o.player1 = v;
    } else if (a == "--player2") {
      o.player2 = v;
    } else if (a == "--save-replay") {
      o.saveReplay = v;
    } else if (a == "--replay") {
      o.replay = v;
    } else if (a == "--report") {
      o.report = v;
    } else {
      // The only option left here is --transcript.
      o.transcript = v;
    }
  }
  if (o.swap && !o.saveReplay.empty())
    return Fail("--swap and --save-replay do not go together: a replay holds one seating");
  if (!o.replay.empty()) {
    // This loop checks the raw arguments, so any other "--" option fails even after it parsed
    // without error.
    for (const std::string& a : args)
      if (a.starts_with("--") && a != "--replay" && a != "--transcript")
        return Fail("--replay takes only --transcript, not " + a);
  }
  return o;
}

// One line per file the race cannot be played without, with the game's reason.
std::vector<std::string> DataProblems(const RaceData& data,
                                      const std::string (&characterPaths)[2]) {
  // Files are listed in the order board, characters, tiles. A missing file gets "cannot be
  // opened", and a refused one gets the game's own reason.
  std::vector<std::string> problems;
  auto note = [&problems](const std::string& file, LoadStatus status, const std::string& why) {
    if (status == LoadStatus::Ok) return;
    problems.push_back(file + ": " + (status == LoadStatus::Missing ? "cannot be opened" : why));
  };
  note(data.PathOf(kBoardFile), data.board.status, data.board.problem);
  for (std::size_t i = 0; i < 2; ++i)
    note(characterPaths[i], data.characters[i].status, data.characters[i].problem);
  note(data.PathOf(kTileFile), data.tiles.status, data.tiles.problem);
  return problems;
}

// The bytes of the files a race is played with, for a replay to carry.
Result<std::array<Bytes, kReplayFiles>> ReplayFiles(const RaceData& data,
                                                    const std::string (&characterPaths)[2]) {
  std::array<Bytes, kReplayFiles> files;
  // The files are read in the order player 1, player 2, tiles, board. The first file that cannot
  // be read fails the whole set.
  const std::string paths[kReplayFiles] = {characterPaths[0], characterPaths[1],
                                           data.PathOf(kTileFile), data.PathOf(kBoardFile)};
  for (std::size_t i = 0; i < kReplayFiles; ++i) {
    FileReadResult file = ReadWholeFile(paths[i]);
    if (!file.ok())
      return Fail(paths[i] + ": " + (file.problem.empty() ? "cannot be opened" : file.problem));
    files[i] = std::move(file.bytes);
  }
  return files;
}

// v is taken by value, so sorting does not reorder the caller's turns. {3, 5, 8, 10} gives (5 + 8)
// / 2 = 6.5, and an empty list gives 0.
double Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

RaceEnd PlayRace(Game& game, ManualScheduler& clock, PersonModel* person) {
  // The race limit is measured from the clock as it stands when this race starts, not from zero.
  const std::int64_t start = clock.NowMs();
  game.StartRace();
  if (!person) {
    // No one presses: the whole race in one run of the queue.
    const Session& session = game.session;
    // The queue runs until the result phase or until start + kRaceLimitMs. When it stops short, an
    // idle clock means nothing was left to run; otherwise the race ran too long.
    if (clock.RunUntilDone([&session] { return session.CurrentPhase() == Phase::Result; },
                           start + kRaceLimitMs))
      return RaceEnd::Over;
    return clock.Idle() ? RaceEnd::Idle : RaceEnd::TooLong;
  }
  while (game.session.CurrentPhase() != Phase::Result) {
    // A person's press falls due between the game's own wake-ups.
    if (person && person->Waiting() &&
        (clock.NextDueMs() < 0 || person->PressAt() <= clock.NextDueMs())) {
      // The max with 0 keeps an overdue press from moving the clock backwards.
      clock.Advance(std::max<std::int64_t>(0, person->PressAt() - clock.NowMs()));
      person->Press();
      // The loop goes back to the phase check, because a press can end the race.
      continue;
    }
    if (clock.Idle()) return RaceEnd::Idle;
    if (clock.NowMs() - start > kRaceLimitMs) return RaceEnd::TooLong;
    // The clock jumps straight to the next due event.
    clock.Advance(clock.NextDueMs() - clock.NowMs());
    // After each step the person model watches the new state, which may set up its next press.
    if (person) person->Watch();
  }
  return RaceEnd::Over;
}

std::unique_ptr<RaceObserver> TranscriptWriter(std::ostream& out) {
  // The writer numbers its race 1, because it is used for a single race. out must outlive it.
  auto writer = std::make_unique<Recorder>(&out);
  writer->BeginRace(1);
  return writer;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::string& programFolder) {
  // The subcommands are sent off before option parsing, so their own arguments never reach
  // ParseOptions.
  if (!args.empty() && args[0] == "league")
    return RunLeague({args.begin() + 1, args.end()}, out, err, programFolder, false);
  if (!args.empty() && args[0] == "merge")
    return RunMerge({args.begin() + 1, args.end()}, out, err, programFolder);
  const Result<Options> parsed = ParseOptions(args);
  if (!parsed.ok()) {
    err << "marupeko-sim: " << parsed.problem
        << "\nTry 'marupeko-sim --help' for more information.\n";
    // Every parse error exits with status 2, together with a hint to use --help.
    return 2;
  }
  const Options& o = *parsed;
  if (o.help) {
    out << kUsage;
    return 0;
  }
  if (o.version) {
    out << "marupeko-sim " << MARUPEKO_VERSION << "\n";
    return 0;
  }
  // A replay runs from the data it carries, so no data folder is loaded before this point.
  if (!o.replay.empty()) return RunReplay(o, out, err);

  // Nothing is shown: the pictures are checked as the game checks them, and
  // none is kept.
  RaceData data = LoadRaceData(o.data.empty() ? DataFolder(".", programFolder) : o.data, {}, {},
                               Pixels::Checked);
  // The character paths start as the data set's own. --player1 and --player2 replace a path and
  // reload that character from it.
  std::string characterPaths[2] = {data.PathOf(kCharacterFiles[0]),
                                   data.PathOf(kCharacterFiles[1])};
  const std::string* other[2] = {&o.player1, &o.player2};
  for (std::size_t i = 0; i < 2; ++i) {
    if (other[i]->empty()) continue;
    characterPaths[i] = *other[i];
    data.characters[i] = LoadCharacter(*other[i], {}, Pixels::Checked);
  }
  // Every problem is printed, not just the first, and then the run exits 1 before any race.
  if (const auto problems = DataProblems(data, characterPaths); !problems.empty()) {
    for (const std::string& p : problems) err << p << "\n";
    return 1;
  }

  std::string reportProgram;
  // The report's program is found before any race, so a bad --report fails at once.
  if (!o.report.empty()) {
    Result<std::string> program = ReportProgramFor(o.report, programFolder);
    if (!program.ok()) {
      err << program.problem << "\n";
      return 1;
    }
    reportProgram = *std::move(program);
  }
  // The transcript replaces an older one only once the whole run is written:
  // a run that fails, a full disk included, leaves the old one as it was.
  // Each race's lines are handed on at its end, so a long run holds one
  // race's in memory.
  std::optional<WholeFileWriter> transcriptFile;
  std::ostringstream transcript;
  // handOn moves the buffered text into the file writer and empties the buffer. On failure it
  // prints the problem and returns false.
  auto handOn = [&]() -> bool {
    const Result<> written = transcriptFile->Append(AsBytes(transcript.str()));
    transcript.str({});
    if (!written.ok()) err << "marupeko-sim: " << written.problem << "\n";
    return written.ok();
  };
  if (!o.transcript.empty()) {
    transcriptFile.emplace(o.transcript);
    // The first hand-on has nothing buffered yet. A writer failure here ends the run with status 1
    // before any race.
    if (!handOn()) return 1;
  }

  ManualScheduler clock;
  // One random source, seeded once, drives every race in turn. The same seed therefore gives the
  // same run.
  GameRandom random(o.seed);
  NullScreen screen;
  NullSound sound;
  // The reel is filled once, here, as when the game starts.
  Game game(CoreServices{clock, random, sound}, screen, screen);
  game.TakeRaceData(data);
  // Both seats are played by the computer. The person model, when there is one, presses in place
  // of one of them.
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  Recorder recorder(transcriptFile ? &transcript : nullptr);
  std::unique_ptr<ReplayRecorder> replayRecorder;
  if (!o.saveReplay.empty()) {
    // The files are read as they stand before the first race. A read failure exits 1.
    Result<std::array<Bytes, kReplayFiles>> files = ReplayFiles(data, characterPaths);
    if (!files.ok()) {
      err << files.problem << "\n";
      return 1;
    }
    replayRecorder = std::make_unique<ReplayRecorder>(*std::move(files));
  }
  std::unique_ptr<BalanceObserver> balance;
  // --balance, --swap and --report all need the counters.
  if (o.balance || o.swap || !o.report.empty()) {
    balance = std::make_unique<BalanceObserver>(game);
    if (o.swap)
      balance->SwapSeats(data.characters[0], data.characters[1],
                         {characterPaths[0], characterPaths[1]});
    for (std::size_t i = 0; i < 2; ++i) {
      const CharacterLoad& c = data.characters[i];
      // Each character's name, path, stamina and reel numbers are given to the figures. DrawWhy
      // and the printed figures read them.
      balance->Figures().characters[i] = {c.archive.header.name, characterPaths[i],
                                          c.sheet.stamina,       c.sheet.spinInterval,
                                          c.sheet.spinStep,      c.sheet.arrowRow};
    }
    balance->Figures().person = o.person;
  }
  std::unique_ptr<PersonModel> person;
  if (o.person) person = std::make_unique<PersonModel>(game, clock);
  // Each call goes to the counter, then the replay, then the transcript.
  RaceObservers observers{balance.get(), replayRecorder.get(), &recorder, person.get()};
  game.session.observer = &observers;
  // With --swap, --races 10 plays 20 races, as 10 pairs.
  const int races = o.swap ? 2 * o.races : o.races;

  Summary summary;
  summary.seed = o.seed;
  const auto began = std::chrono::steady_clock::now();
  for (int race = 1; race <= races; ++race) {
    // The seats change between races, as between a player's: with the
    // last race left.
    if (o.swap && race > 1) game.LeaveRace();
    if (balance) balance->BeginRace(race);
    recorder.BeginRace(race);
    // With --swap the person stays with its character.
    if (person) person->SetSeat(o.swap && race % 2 == 0 ? 2 - o.person : o.person - 1);
    // A race that does not reach its result ends the whole run with status 3, naming the race and
    // the seed.
    if (const RaceEnd end = PlayRace(game, clock, person.get()); end != RaceEnd::Over) {
      err << "marupeko-sim: race " << race << " of seed " << o.seed
          << (end == RaceEnd::Idle ? " stopped before its end: nothing was left to run\n"
                                   : " is still running after a million seconds of game time\n");
      return 3;
    }
    // Each race's transcript lines are handed on at its end, so memory holds only one race's
    // lines.
    if (transcriptFile && !handOn()) return 1;
    ++summary.races;
    // The winner is 0 or 1, straight from the recorder, and indexes wins directly.
    ++summary.wins[recorder.Winner()];
    summary.turns.push_back(recorder.Turns());
  }
  // This is wall-clock time for the races alone. Loading and writing files are not counted in
  // races_per_second.
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  game.LeaveRace();
  if (replayRecorder) {
    Result<Bytes> bytes = replayRecorder->Write();
    // The writer's problem names the file already.
    const Result<> written = bytes.ok() ? WriteWholeFile(o.saveReplay, *bytes)
                                        : Result<>(Fail(o.saveReplay + ": " + bytes.problem));
    if (!written.ok()) {
      err << written.problem << "\n";
      return 1;
    }
  }
  // The old transcript is replaced only here, after every race and the replay have been written.
  if (transcriptFile)
    if (const Result<> done = transcriptFile->Commit(); !done.ok()) {
      err << "marupeko-sim: " << done.problem << "\n";
      return 1;
    }

  const double mean =
      double(std::accumulate(summary.turns.begin(), summary.turns.end(), 0LL)) / summary.races;
  char line[64];
  out << "seed: " << summary.seed << "\n";
  out << "races: " << summary.races << "\n";
  out << "player1_wins: " << summary.wins[0] << "\n";
  out << "player2_wins: " << summary.wins[1] << "\n";
  // mean_turns has two decimals and median_turns one. races_per_second has none, and is 0 when the
  // timer read no time.
  std::snprintf(line, sizeof line, "%.2f", mean);
  out << "mean_turns: " << line << "\n";
  std::snprintf(line, sizeof line, "%.1f", Median(summary.turns));
  out << "median_turns: " << line << "\n";
  std::snprintf(line, sizeof line, "%.0f",
                summary.seconds > 0 ? summary.races / summary.seconds : 0.0);
  out << "races_per_second: " << line << "\n";
  // The person's line counts how many of its reel stops were aimed, out of all its stops.
  if (person)
    out << "person: " << o.person << "\nperson_aimed_stops: " << person->AimedStops() << " of "
        << person->Stops() << "\n";
  if (balance) {
    // The figures are printed before the picture is drawn, so a drawing failure still leaves them
    // on the output, though the exit status is 1.
    balance->Figures().Write(out);
    if (!o.report.empty()) {
      // The report carries the tile file's path and the game's tile roles. DrawBalance uses them
      // to load the tiles and match them to squares.
      const Result<> drawn = DrawReport(
          reportProgram, o.report,
          BalanceReport(balance->Figures(), data.PathOf(kTileFile), game.State().tileRoles));
      if (!drawn.ok()) {
        err << drawn.problem << "\n";
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace marupeko::sim
