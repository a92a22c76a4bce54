// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: golden input scripts built into replays from the default data and
// checked, a later race of a run replayed through the simulator, a replay
// that outlives a change of its data on disk, races that go another way, and
// files the reader must refuse.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "core/data/file_io.h"
#include "core/data/replay_file.h"
#include "core/data/sha256.h"
#include "core/race/messages.h"
#include "core/race/replay.h"
#include "core/race/roster.h"
#include "golden_script.h"
#include "simulation.h"

namespace marupeko {
namespace {

namespace fs = std::filesystem;

void Renew(const fs::path& path, const Script& script, const ReplayOutcome& outcome) {
  std::ostringstream out;
  for (const std::string& line : script.header) out << line << "\n";
  out << "winner " << outcome.winner + 1 << "\nturns " << outcome.turns << "\n";
  for (const ReplayLanding& l : outcome.landings)
    out << "landing " << l.turn << " " << l.player + 1 << " " << l.count << " " << l.square << "\n";
  const std::string text = out.str();
  ASSERT_TRUE(WriteWholeFile(path.string(), AsBytes(text)).ok());
}

LoadedReplay Load(const Bytes& bytes) {
  Result<LoadedReplay> loaded = ReadReplay(bytes);
  EXPECT_TRUE(loaded.ok()) << loaded.problem;
  return loaded.ok() ? *std::move(loaded) : LoadedReplay{};
}

ReplayVerdict Check(const LoadedReplay& loaded) {
  ReplayRun run(loaded);
  Result<ReplayVerdict> verdict = run.Play();
  EXPECT_TRUE(verdict.ok()) << verdict.problem;
  return verdict.ok() ? *std::move(verdict) : ReplayVerdict{};
}

// Each golden script, built into a replay from the default data: the race
// has the script's outcome, and its replay plays back to it, stop for stop.
// MARUPEKO_RENEW_GOLDEN=1 writes the outcome the rules give now into the
// scripts instead (docs/architecture.md).
TEST(Replay, GoldenScriptsPlayToTheirOutcome) {
  const bool renew = std::getenv("MARUPEKO_RENEW_GOLDEN") != nullptr;
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    ++scripts;
    SCOPED_TRACE(entry.path().filename().string());
    const Script script = ReadScript(entry.path());
    const Replay race = PlayScript(script);
    if (renew) {
      Renew(entry.path(), script, race.outcome);
    } else {
      EXPECT_EQ(race.outcome.winner, script.outcome.winner);
      EXPECT_EQ(race.outcome.turns, script.outcome.turns);
      EXPECT_EQ(race.outcome.landings, script.outcome.landings)
          << "the rules give another race than the script says";
    }
    EXPECT_EQ(race.players[0].control, script.control[0]);
    EXPECT_EQ(race.players[1].control, script.control[1]);
    const bool person =
        script.control[0] == Control::Person || script.control[1] == Control::Person;
    EXPECT_EQ(std::any_of(race.stops.begin(), race.stops.end(),
                          [](const ReelStop& s) { return s.byPerson; }),
              person);

    const Result<Bytes> bytes = WriteReplay(race);
    ASSERT_TRUE(bytes.ok()) << bytes.problem;
    const LoadedReplay loaded = Load(*bytes);
    EXPECT_EQ(loaded.replay.outcome, race.outcome);
    EXPECT_EQ(loaded.replay.inputs, race.inputs);
    const ReplayVerdict verdict = Check(loaded);
    EXPECT_TRUE(verdict.matches) << "turn " << verdict.turn << ": " << verdict.difference;
    EXPECT_EQ(verdict.played.stops, race.stops);
    EXPECT_EQ(verdict.played.inputs, race.inputs) << "the inputs replay at their game time";
  }
  EXPECT_GE(scripts, 3);
}

// A race's journal, cut at any byte as a kill may cut it: through its head
// it is refused; after it, it reads as the race went up to the cut.
TEST(Replay, AJournalReadsAsTheRaceWentUpToAnyCut) {
  Bytes journal;
  const Replay race =
      PlayScript(ReadScript(fs::path(GOLDEN_DIR) / "person-vs-computer-race3.txt"), &journal);
  const Result<LoadedReplay> whole = ReadJournal(journal);
  ASSERT_TRUE(whole.ok()) << whole.problem;
  EXPECT_EQ(whole->replay.chance, race.chance);
  EXPECT_EQ(whole->replay.stops, race.stops);
  EXPECT_EQ(whole->replay.inputs, race.inputs);
  ASSERT_FALSE(race.inputs.empty());
  const std::size_t head = 8 + (std::size_t(journal[4]) | std::size_t(journal[5]) << 8 |
                                std::size_t(journal[6]) << 16 | std::size_t(journal[7]) << 24);
  ASSERT_LT(head, journal.size());
  for (std::size_t cut = 0; cut < head; cut += 97)
    EXPECT_FALSE(ReadJournal(ByteView(journal).first(cut)).ok()) << "cut at " << cut;
  std::size_t lastInputs = 0;
  // Every byte of the first records (each offset in a record of either
  // kind), then a spread through the rest: each cut reads the head again.
  for (std::size_t cut = head; cut <= journal.size(); cut += cut < head + 80 ? 1 : 7) {
    const Result<LoadedReplay> part = ReadJournal(ByteView(journal).first(cut));
    ASSERT_TRUE(part.ok()) << "cut at " << cut << ": " << part.problem;
    const Replay& r = part->replay;
    ASSERT_TRUE(std::equal(r.inputs.begin(), r.inputs.end(), race.inputs.begin()) &&
                std::equal(r.stops.begin(), r.stops.end(), race.stops.begin()))
        << "cut at " << cut;
    EXPECT_GE(r.inputs.size(), lastInputs);
    lastInputs = r.inputs.size();
  }
  // A byte no record begins with is damage, not a cut.
  Bytes damaged = journal;
  damaged[head] = 'X';
  EXPECT_FALSE(ReadJournal(damaged).ok());
}

// A race that goes another way is caught at its first differing turn: a
// landing the replay says otherwise, and a person's stop at other moves.
TEST(Replay, ADifferentRaceIsCaughtAtItsFirstTurn) {
  Script script = ReadScript(fs::path(GOLDEN_DIR) / "person-vs-computer-race3.txt");
  const Replay race = PlayScript(script);
  ASSERT_GT(race.outcome.landings.size(), 10u);

  Replay landing = race;
  landing.outcome.landings[7].square += 1;
  ReplayVerdict verdict = Check(Load(*WriteReplay(landing)));
  EXPECT_FALSE(verdict.matches);
  EXPECT_EQ(verdict.turn, race.outcome.landings[7].turn);
  EXPECT_NE(verdict.difference.find("square"), std::string::npos) << verdict.difference;

  // A person's stop some moves later: the first count that brings another
  // digit makes the race go another way at that turn.
  const auto person = std::find_if(race.stops.begin(), race.stops.end(),
                                   [](const ReelStop& s) { return s.byPerson && s.turn > 4; });
  ASSERT_NE(person, race.stops.end());
  bool differed = false;
  for (std::int32_t later = 1; later <= 40 && !differed; ++later) {
    Replay stop = race;
    stop.stops[std::size_t(person - race.stops.begin())].moves += later;
    verdict = Check(Load(*WriteReplay(stop)));
    if (verdict.matches) continue;
    differed = true;
    EXPECT_EQ(verdict.turn, person->turn) << verdict.difference;
  }
  EXPECT_TRUE(differed);

  Replay winner = race;
  winner.outcome.winner = 1 - race.outcome.winner;
  verdict = Check(Load(*WriteReplay(winner)));
  EXPECT_FALSE(verdict.matches);
  EXPECT_NE(verdict.difference.find("won"), std::string::npos) << verdict.difference;
}

struct Sim {
  int status;
  std::string out, err;
};

Sim RunSim(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = sim::Run(args, out, err);
  return {status, out.str(), err.str()};
}

class ReplayFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("marupeko-replay-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The simulator keeps the third race of a run; --replay plays it from the
// file alone to the same transcript, line for line, after the data folder
// it was played from has changed (a character replaced) and from a folder
// with no data at all.
TEST_F(ReplayFiles, TheThirdRaceOfARunReplaysFromItsOwnData) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  for (const auto& entry : fs::directory_iterator(GAME_DATA_DIR))
    fs::copy_file(entry.path(), data / entry.path().filename());
  Sim played = RunSim({"--races", "3", "--seed", "11", "--data", data.string(), "--transcript",
                       At("run.jsonl"), "--save-replay", At("race3.mprp")});
  ASSERT_EQ(played.status, 0) << played.err;
  // The run's third race, as a one-race transcript would number it.
  std::string expected;
  std::istringstream run(ReadText(At("run.jsonl")));
  for (std::string line; std::getline(run, line);)
    if (line.starts_with("{\"race\":3,")) expected += "{\"race\":1," + line.substr(10) + "\n";
  ASSERT_FALSE(expected.empty());

  // Player 1's character on disk becomes another one.
  fs::copy_file(data / kCharacterFiles[1], data / kCharacterFiles[0],
                fs::copy_options::overwrite_existing);
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  Sim replayed = RunSim({"--replay", At("race3.mprp"), "--transcript", At("replay.jsonl")});
  fs::current_path(cwd);
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_NE(replayed.out.find("replay: matches"), std::string::npos) << replayed.out;
  EXPECT_EQ(ReadText(At("replay.jsonl")), expected);

  // The replay is not the first race: that one has another outcome.
  const Result<LoadedReplay> loaded = LoadReplay(At("race3.mprp"));
  ASSERT_TRUE(loaded.ok()) << loaded.problem;
  EXPECT_EQ(loaded->replay.files[0], ReadBytes(fs::path(GAME_DATA_DIR) / kCharacterFiles[0]));
  EXPECT_NE(loaded->replay.chance.engine, GameRandom(11).SaveState());
}

// The bytes of a replay with its body changed by `change` and packed again,
// the header's sizes made to fit.
Bytes Repacked(const Bytes& file, const std::function<void(Bytes&)>& change) {
  const std::size_t header = 4 + 4 + 1 + file[8] + 8;
  auto u32 = [&file](std::size_t at) {
    return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 |
           std::uint32_t(file[at + 2]) << 16 | std::uint32_t(file[at + 3]) << 24;
  };
  Bytes body(u32(header - 8));
  uLongf size = uLongf(body.size());
  EXPECT_EQ(uncompress(body.data(), &size, file.data() + header, uLong(file.size() - header)),
            Z_OK);
  change(body);
  uLongf packedSize = compressBound(uLong(body.size()));
  Bytes packed(packedSize);
  EXPECT_EQ(compress(packed.data(), &packedSize, body.data(), uLong(body.size())), Z_OK);
  packed.resize(packedSize);
  Bytes out(file.begin(), file.begin() + std::ptrdiff_t(header));
  for (std::size_t i = 0; i < 4; ++i) {
    out[header - 8 + i] = std::uint8_t(body.size() >> (8 * i));
    out[header - 4 + i] = std::uint8_t(packed.size() >> (8 * i));
  }
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Files the reader refuses, each with its reason and without reading past
// what is there; the simulator says the reason and exits 1.
TEST_F(ReplayFiles, DamagedAndHostileFilesAreRefusedWithTheirReason) {
  const Replay race = PlayScript(ReadScript(fs::path(GOLDEN_DIR) / "two-computers-race1.txt"));
  const Bytes good = *WriteReplay(race);
  const std::size_t header = 4 + 4 + 1 + good[8] + 8;
  // Where the board map's bytes start in the body.
  const std::size_t boardAt =
      4 * 4 + race.files[0].size() + race.files[1].size() + race.files[2].size() + 3 * 32;

  Bytes newer = good;
  PutU32(newer, 4, kReplayFormat + 1);
  newer[8] = 5;
  std::copy_n("9.9.9", 5, newer.begin() + 9);
  Bytes oversized = good;
  PutU32(oversized, header - 8, std::uint32_t(MaxReplayBody() + 1));
  Bytes bomb = good;  // says it inflates to less than it does
  PutU32(bomb, header - 8, 4096);
  Bytes tamperedZ = good;
  tamperedZ[tamperedZ.size() / 2] ^= 0x5a;
  Bytes trailing = good;
  trailing.push_back(0);
  // Values a race cannot hold, each at its bound (read) and past it.
  const auto with = [&race](const std::function<void(Replay&)>& change) {
    Replay r = race;
    change(r);
    return *WriteReplay(r);
  };
  const auto inputAt = [&with](std::int64_t ms) {
    return with([ms](Replay& r) { r.inputs.push_back({RaceInput::Board, ms}); });
  };
  const auto firstStopMoves = [&with](std::int64_t moves) {
    return with([moves](Replay& r) { r.stops[0].moves = std::int32_t(moves); });
  };
  EXPECT_TRUE(ReadReplay(inputAt(kRaceLimitMs)).ok());
  EXPECT_TRUE(ReadReplay(firstStopMoves(kRaceLimitMs)).ok());

  const struct {
    const char* name;
    Bytes bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "does not begin with MPRP"},
      {"not a replay", Bytes(good.begin() + 1, good.end()), "does not begin with MPRP"},
      {"header cut", Bytes(good.begin(), good.begin() + 12), "header is cut short"},
      {"body cut", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
       "cut short"},
      {"trailing byte", trailing, "follow the header"},
      {"newer format", newer, "written by version 9.9.9 of the game in replay format 2"},
      {"oversized", oversized, "over the"},
      {"inflate bomb", bomb, "inflates to more than the 4096 bytes"},
      {"compressed body tampered", tamperedZ, "damaged"},
      {"carried file tampered", Repacked(good, [&](Bytes& b) { b[boardAt + 10] ^= 1; }),
       "the board map does not match its SHA-256"},
      {"carried file refused",
       Repacked(good,
                [&](Bytes& b) {
                  // A board cut to 8 bytes, with its true digest: the game's reader refuses it.
                  const std::size_t lengthAt = boardAt - 4;
                  const std::uint32_t length = std::uint32_t(race.files[BoardFile].size());
                  b.erase(b.begin() + std::ptrdiff_t(boardAt + 8),
                          b.begin() + std::ptrdiff_t(boardAt + length));
                  PutU32(b, lengthAt, 8);
                  const Sha256Digest d = Sha256(ByteView(b.data() + boardAt, 8));
                  std::copy(d.begin(), d.end(), b.begin() + std::ptrdiff_t(boardAt + 8));
                }),
       "the board map is refused"},
      {"count past the end", Repacked(good, [](Bytes& b) { b.resize(b.size() - 3); }), "cut short"},
      {"bytes after the outcome", Repacked(good, [](Bytes& b) { b.push_back(7); }),
       "after the outcome"},
      {"reel state out of range", with([](Replay& r) {
         r.chance = {r.chance.engine, 99, {4, 1, 2}, 30};
       }),
       "the reel's state at the race's start [99,4,1,2,30] is not one the reel can have"},
      {"reel offset 0", with([](Replay& r) { r.chance.reelOffset = 0; }), "the reel's state"},
      {"an input after a race's end", inputAt(kRaceLimitMs + 1),
       "comes at 1000000001 ms, after the 1000000000 ms a race can last"},
      {"an input at the end of time", inputAt(std::numeric_limits<std::int64_t>::max()),
       "a race can last"},
      {"a stop after more moves than a race has time for", firstStopMoves(kRaceLimitMs + 1),
       "stop 1 is not one a race can make"},
      {"more turns than stops a replay holds",
       with([](Replay& r) { r.outcome.turns = std::int32_t(kMaxReplayEvents) + 1; }),
       "turns are not 0 to 100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<LoadedReplay> read = ReadReplay(c.bytes);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.problem.find(c.says), std::string::npos) << read.problem;
  }
  // The same through the simulator.
  ASSERT_TRUE(WriteWholeFile(At("newer.mprp"), newer).ok());
  const Sim sim = RunSim({"--replay", At("newer.mprp")});
  EXPECT_EQ(sim.status, 1);
  EXPECT_NE(sim.err.find("9.9.9"), std::string::npos) << sim.err;
  EXPECT_EQ(RunSim({"--replay", At("missing.mprp")}).status, 1);
  EXPECT_EQ(RunSim({"--replay", At("x"), "--seed", "3"}).status, 2);
}

// The digest is SHA-256 as the standard gives it.
// A seat of a kind the game does not have: it plays its side from a script
// of delays, pressing through the input door on the game's clock. Nothing in
// the reel or the turn knows of it.
class ScriptSeat : public Seat {
 public:
  ScriptSeat(Scheduler& clock, std::vector<std::int64_t> startMs, std::vector<std::int64_t> stopMs)
      : clock_(clock), startMs_(std::move(startMs)), stopMs_(std::move(stopMs)) {}
  bool Presses() const override { return true; }
  void InputWanted(Session& session, int, Phase phase) override {
    session_ = &session;
    if (phase == Phase::SlotWaitingForPerson) Press(RaceInput::SlotButton, startMs_[turn_ % 3]);
    if (phase == Phase::ReelSpinning) Press(RaceInput::SlotButton, stopMs_[turn_++ % 3]);
    if (phase == Phase::LandingPause && turn_ % 2) Press(RaceInput::Board, 250);
  }
  int taken = 0;

 private:
  void Press(RaceInput input, std::int64_t afterMs) {
    clock_.WakeAt(clock_.NowMs() + afterMs, Call{[](void* self, std::uint64_t kind, std::uint64_t) {
                                                   auto& seat = *static_cast<ScriptSeat*>(self);
                                                   seat.taken +=
                                                       seat.session_->Input(RaceInput(kind));
                                                 },
                                                 this, std::uint64_t(input)});
  }
  Scheduler& clock_;
  std::vector<std::int64_t> startMs_, stopMs_;
  Session* session_ = nullptr;
  int turn_ = 0;
};

// The scripted side's presses are taken as a person's and recorded as such,
// and the replay of that race, its presses made by recorded seats, goes the
// same way stop for stop.
TEST(Replay, AFourthKindOfSeatPlaysThroughTheInputDoorAndReplays) {
  ManualScheduler clock;
  GameRandom random(5);
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  game.TakeRaceData(LoadRaceData(GAME_DATA_DIR));
  ASSERT_TRUE(SetControl(game, 0, Control::Person) && SetControl(game, 1, Control::Computer));
  ScriptSeat script(clock, {400, 1500, 90}, {1234, 777, 2050});
  ASSERT_TRUE(game.SetSeat(0, &script));
  ReplayRecorder recorder(DefaultFiles());
  game.session.observer = &recorder;
  game.StartRace();
  for (int wake = 0;
       wake < 1'000'000 && game.session.CurrentPhase() != Phase::Result && clock.NextDueMs() >= 0;
       ++wake)
    clock.Advance(clock.NextDueMs() - clock.NowMs());
  ASSERT_EQ(game.session.CurrentPhase(), Phase::Result);
  game.session.observer = nullptr;
  game.LeaveRace();

  const Replay& race = recorder.LastRace();
  EXPECT_EQ(std::size_t(script.taken), race.inputs.size());
  const auto byScript = std::count_if(race.stops.begin(), race.stops.end(),
                                      [](const ReelStop& s) { return s.player == 0; });
  ASSERT_GT(byScript, 3);
  EXPECT_TRUE(std::all_of(race.stops.begin(), race.stops.end(),
                          [](const ReelStop& s) { return s.byPerson == (s.player == 0); }));
  EXPECT_TRUE(std::any_of(race.inputs.begin(), race.inputs.end(),
                          [](const TimedInput& in) { return in.kind == RaceInput::Board; }));
  const ReplayVerdict verdict = Check(Load(*WriteReplay(race)));
  EXPECT_TRUE(verdict.matches) << "turn " << verdict.turn << ": " << verdict.difference;
  EXPECT_EQ(verdict.played.stops, race.stops);
}

TEST(Replay, Sha256KnownAnswers) {
  EXPECT_EQ(HexOf(Sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(HexOf(Sha256(AsBytes("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes: the length no longer fits in the last block.
  EXPECT_EQ(HexOf(Sha256(AsBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace marupeko
