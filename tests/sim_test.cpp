// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim: its command line, its exit statuses and its transcript, on the
// default data set and on a short board made with the game's own writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "balance.h"
#include "character_fixture.h"
#include "core/data/board_map.h"
#include "core/data/character_sheet.h"
#include "core/data/file_io.h"
#include "core/data/race_data.h"
#include "league_table.h"
#include "ok.h"
#include "report_figures.h"
#include "report_picture.h"
#include "simulation.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif
#ifndef SIM_PROGRAM_DIR
#error "SIM_PROGRAM_DIR must name the folder of marupeko-sim and marupeko-sim-report"
#endif

namespace marupeko {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder named from the gtest random seed and the test name,
// holding copies of the four default data files, and hands it to the simulator as its data folder.
class SimTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("marupeko-sim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first matters because copy_file throws when the target exists, as it would after a
    // crashed run that used the same seed.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"map.ybd", "haikei.ymd", "sapolu.ycd", "kirande.ycd"})
      fs::copy_file(fs::path(GAME_DATA_DIR) / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A short board: start, a few squares of each kind, the goal on 14.
  void WriteShortBoard() {
    // Row i becomes square i, so squares 3 (advance 2), 5 (back 1) and 11 (back 1) are the ones
    // the transcript test expects to chain walks, 6 is the stamina square, and the goal is square
    // 14.
    const char* rows[][3] = {
        {"start2", "0", "うしろ"}, {"start1", "0", "スタート"}, {"normal", "0", "草"},
        {"susume", "2", "追い風"}, {"normal", "0", "石"},       {"modoru", "1", "忘れ物"},
        {"HPup", "5", "いちご"},   {"yasumi", "0", "昼寝"},     {"slotchange", "3", "花"},
        {"normal", "0", "坂"},     {"hiroba", "0", "広場"},     {"modoru", "1", "水たまり"},
        {"normal", "0", "橋"},     {"normal", "0", "丘"},       {"goal1", "0", "ゴール"},
    };
    std::vector<Square> squares;
    for (const auto& row : rows) {
      Square s;
      s.kindName = row[0];
      s.value = std::stoi(row[1]);
      s.text = row[2];
      squares.push_back(s);
    }
    // Seven more goal2 squares make 22 in all, the count the picture test passes to Count and
    // sim::report::Height.
    for (int i = 0; i < 7; ++i) squares.push_back(Square{0, "goal2", 0, "表彰台"});
    const Result<Bytes> written = WriteBoardMap(squares);
    ASSERT_TRUE(Ok(written));
    // Replaces the default map copied in SetUp, so later runs in the same test play this board.
    ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), *written)));
  }

  // Path("") yields the folder with a trailing separator, which the tests pass as --data.
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // Both streams are cleared first so Figures and err checks see only this call's output;
  // SIM_PROGRAM_DIR lets the run find marupeko-sim-report.
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return sim::Run(args, out, err, SIM_PROGRAM_DIR);
  }
  std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string rather than failing the test here.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Takes every output line of the form "key: value"; lines without ": " are skipped and a
  // repeated key keeps its last value.
  std::map<std::string, std::string> Figures() {
    std::map<std::string, std::string> figures;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      const auto colon = line.find(": ");
      if (colon != std::string::npos) figures[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return figures;
  }

  std::ostringstream out, err;

 private:
  fs::path dir_;
};

TEST_F(SimTest, PrintsItsFiguresAndTheSameSeedGivesTheSameTranscript) {
  WriteShortBoard();
  const std::string a = Path("a.jsonl"), b = Path("b.jsonl"), c = Path("c.jsonl");
  ASSERT_EQ(Run({"--data", Path(""), "--races", "20", "--seed", "7", "--transcript", a}), 0)
      << err.str();
  auto figures = Figures();
  EXPECT_EQ(figures["seed"], "7");
  EXPECT_EQ(figures["races"], "20");
  // Every race has exactly one winner, so the two seats' wins add up to the race count.
  EXPECT_EQ(std::stoi(figures["player1_wins"]) + std::stoi(figures["player2_wins"]), 20);
  for (const char* key : {"mean_turns", "median_turns", "races_per_second"})
    EXPECT_TRUE(figures.count(key)) << key;
  ASSERT_EQ(Run({"--data", Path(""), "--races", "20", "--seed", "7", "--transcript", b}), 0);
  ASSERT_EQ(Run({"--data", Path(""), "--races", "20", "--seed", "8", "--transcript", c}), 0);
  const std::string text = ReadText(a);
  EXPECT_EQ(text, ReadText(b));
  // A different seed must change at least one race, so the transcript is not the same whatever the
  // seed.
  EXPECT_NE(text, ReadText(c));

  // One object a line, LF only, no BOM; races in order; each race's "over"
  // counts its "turn" lines; a bonus or back walk counts the square's value.
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::istringstream lines(text);
  // Races must appear numbered from 1 with no gap; turns and chained landings are counted per race
  // and reset at its "over" line.
  int race = 1, turns = 0, overs = 0, landings = 0, chained = 0;
  // The short board's back and advance squares and their values.
  const std::map<int, std::string> walkOn = {{3, "2"}, {5, "1"}, {11, "1"}};
  std::string lastValue;  // of the square the last walk ended on
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.front(), '{');
    ASSERT_EQ(line.back(), '}');
    const std::string head = "{\"race\":" + std::to_string(race) + ",\"event\":\"";
    // The line must start with exactly this text, which pins both the race number and "race"
    // coming before "event".
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    const std::string event = line.substr(head.size(), line.find('"', head.size()) - head.size());
    if (event == "turn") {
      ++turns;
    } else if (event == "landing") {
      ++landings;
      EXPECT_NE(line.find(",\"players\":[{\"square\":"), std::string::npos) << line;
      // A landing that is not a forward walk was set off by the square before it, so its "count"
      // must equal that square's value: landing on square 3 makes the next landing's count 2.
      if (line.find("\"walk\":\"forward\"") == std::string::npos) {
        ++chained;
        EXPECT_NE(line.find("\"count\":" + lastValue + ","), std::string::npos) << line;
      }
      const int square = std::stoi(line.substr(line.find("\"square\":") + 9));
      // Any square not in walkOn leaves lastValue empty, so a chained landing after it could never
      // match the expected count.
      lastValue = walkOn.count(square) ? walkOn.at(square) : "";
    } else {
      ASSERT_EQ(event, "over");
      // The "over" line must report as many turns as the race's "turn" lines.
      EXPECT_NE(line.find(",\"turns\":" + std::to_string(turns) + ","), std::string::npos) << line;
      ++overs;
      ++race;
      turns = 0;
    }
  }
  EXPECT_EQ(overs, 20);
  // More than 40 landings in 20 races means more than two a race on average.
  EXPECT_GT(landings, 40);
  EXPECT_GT(chained, 0);
}

// Each case misuses the command line: a missing or non-numeric value, a race count below 1, a seed
// below 0 or one past the largest 32-bit unsigned value, an unknown option, an empty data folder,
// a stray word, --report without a file, and --swap with --save-replay.
TEST_F(SimTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--races"},
      {"--races", "0"},
      {"--races", "-3"},
      {"--races", "many"},
      {"--seed", "-1"},
      {"--seed", "4294967296"},
      {"--frobnicate"},
      {"--data", ""},
      {"--races", "1", "x"},
      {"--report"},
      {"--swap", "--save-replay", "r.mprp"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2) << args.back();
    // A usage error names the help option on its own final line and never prints the full usage
    // text.
    EXPECT_NE(err.str().find("\nTry 'marupeko-sim --help' for more information.\n"),
              std::string::npos);
    EXPECT_EQ(err.str().find("Usage:"), std::string::npos);
  }
  // --help and --version print to out and exit with 0, unlike the errors above.
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("--transcript FILE"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(out.str().rfind("marupeko-sim ", 0), 0u);
}

TEST_F(SimTest, MissingOrRefusedDataIsNamedBeforeAnyTranscriptIsWritten) {
  fs::remove(Path("map.ybd"));
  fs::remove(Path("kirande.ycd"));
  const std::string transcript = Path("t.jsonl");
  EXPECT_EQ(Run({"--data", Path(""), "--transcript", transcript}), 1);
  EXPECT_NE(err.str().find("map.ybd"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("kirande.ycd"), std::string::npos) << err.str();
  const std::string said = err.str();
  // Exactly two lines of error, one per missing file, and nothing else.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_FALSE(fs::exists(transcript));

  // Another character that the game refuses: named with the game's reason.
  ASSERT_TRUE(Ok(WriteWholeFile(Path("broken.ycd"), Bytes(60, 'x'))));
  fs::copy_file(fs::path(GAME_DATA_DIR) / "map.ybd", Path("map.ybd"));
  fs::copy_file(fs::path(GAME_DATA_DIR) / "kirande.ycd", Path("kirande.ycd"));
  EXPECT_EQ(Run({"--data", Path(""), "--player2", Path("broken.ycd"), "--transcript", transcript}),
            1);
  EXPECT_EQ(err.str().rfind(Path("broken.ycd") + ": ", 0), 0u) << err.str();
  // More than the path and ": " must follow, so the game's own reason is given.
  EXPECT_GT(err.str().size(), Path("broken.ycd").size() + 3);
  EXPECT_FALSE(fs::exists(transcript));
}

// A run that cannot write its transcript (here: a file size limit, as a full
// disk would) fails and leaves the transcript of the last run as it was.
TEST_F(SimTest, ATranscriptIsKeptWhenARunFails) {
  const std::string transcript = Path("t.jsonl");
  ASSERT_EQ(Run({"--data", Path(""), "--races", "1", "--transcript", transcript}), 0);
  const std::string kept = ReadText(transcript);
  // The kept transcript must fit under the limit set below, so only the second, longer run hits
  // it.
  ASSERT_LT(kept.size(), 64u * 1024);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child alone gets the 64 KiB file size limit, so the parent's own files are unaffected.
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process, so the run must notice and exit with 1.
    signal(SIGXFSZ, SIG_IGN);
    // _exit skips gtest's and the process's exit handling in the child, which would otherwise run
    // TearDown and remove the parent's folder.
    _exit(Run({"--data", Path(""), "--races", "200", "--seed", "3", "--transcript", transcript}));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The failed 200-race run must leave the earlier transcript byte for byte as it was.
  EXPECT_EQ(ReadText(transcript), kept);
  // Five entries means the four data files and the transcript, so the failed run left no partial
  // file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("")), fs::directory_iterator()), 5)
      << "the data files and the transcript, nothing beside them";
}

TEST_F(SimTest, AnotherCharacterFileTakesAPlayersPlace) {
  auto transcript = [this](const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--data", Path(""),       "--races",
                                     "3",      "--transcript", Path("t.jsonl")};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_EQ(Run(args), 0) << err.str();
    return ReadText(Path("t.jsonl"));
  };
  const std::string usual = transcript({});
  // Naming kirande.ycd as player 2 plays the same races as the default, so it is the default
  // second player.
  EXPECT_EQ(transcript({"--player2", Path("kirande.ycd")}), usual);
  // サポル against サポル: player 2 starts with サポル's stamina and reel.
  const std::string twins = transcript({"--player2", Path("sapolu.ycd")});
  // サポル twice changes the races, so the second player's character file is actually used.
  EXPECT_NE(twins, usual);
}

// One transcript line's fields, read the plain way the transcript is written.
struct Line {
  std::string text;
  // Finds the first "key": at or after `from`; begin skips the two quotes and the colon. A quoted
  // value runs to the next quote, with no escapes; any other value runs to the next ',', '}' or
  // ']'; an absent key gives "".
  std::string Text(const std::string& key, std::size_t from = 0) const {
    const std::size_t at = text.find("\"" + key + "\":", from);
    if (at == std::string::npos) return "";
    std::size_t begin = at + key.size() + 3;
    if (text[begin] == '"') return text.substr(begin + 1, text.find('"', begin + 1) - begin - 1);
    return text.substr(begin, text.find_first_of(",}]", begin) - begin);
  }
  // std::stoll throws std::invalid_argument when the key is absent, so a missing field fails the
  // test loudly.
  long long Number(const std::string& key) const { return std::stoll(Text(key)); }
  // Player p's (1 or 2) "hungry" in the landing's "players".
  bool Hungry(int p) const {
    std::size_t at = text.find("\"players\":[");
    // Steps over one "},{" per earlier player to reach player p's object, then reads the first
    // "hungry" after it.
    for (int i = 1; i < p; ++i) at = text.find("},{", at);
    return Text("hungry", at) == "true";
  }
};

std::vector<Line> Lines(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back({line});
  return lines;
}

// printf rounding to the given places, so Fixed(0.56789, 4) gives "0.5679", the form the
// simulator's figures are compared in.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// 114 of 200 gives "0.5700 (95% 0.5007 to 0.6367)", the Wilson bounds of the first case below
// rounded to four places.
std::string ShareText(long long hits, long long tries) {
  const sim::Interval i = sim::Wilson(hits, tries);
  return Fixed(double(hits) / double(tries), 4) + " (95% " + Fixed(i.low, 4) + " to " +
         Fixed(i.high, 4) + ")";
}

// Mean and sample standard deviation.
std::pair<double, double> MeanAndSpread(const std::vector<double>& v) {
  double mean = 0, sum = 0;
  // The mean is built from x / n terms; the spread divides by n - 1, so at least two values are
  // needed. {1, 3} gives mean 2 and spread sqrt(2 / 1), about 1.414.
  for (double x : v) mean += x / double(v.size());
  for (double x : v) sum += (x - mean) * (x - mean);
  return {mean, std::sqrt(sum / double(v.size() - 1))};
}

TEST(Wilson, IntervalsAsWorkedByHand) {
  const struct {
    long long hits, tries;
    double low, high;
  } cases[] = {{114, 200, 0.50070, 0.63666},
               {50, 100, 0.40383, 0.59617},
               {0, 10, 0.0, 0.27753},
               {10, 10, 0.72247, 1.0}};
  for (const auto& c : cases) {
    const sim::Interval i = sim::Wilson(c.hits, c.tries);
    EXPECT_NEAR(i.low, c.low, 1e-5) << c.hits << "/" << c.tries;
    EXPECT_NEAR(i.high, c.high, 1e-5) << c.hits << "/" << c.tries;
  }
  // 114 of 200 lies above chance since its interval starts at 0.5007; 50 of 100 spans 0.5.
  EXPECT_FALSE(sim::Wilson(114, 200).Contains(0.5));
  EXPECT_TRUE(sim::Wilson(50, 100).Contains(0.5));
}

// What the balance lines say, counted from a transcript.
struct Counts {
  // Indexed by seat or player minus one; walks counts forward walks and hungry those that began
  // hungry.
  long long wins[2] = {0, 0}, races = 0, walks[2] = {0, 0}, hungry[2] = {0, 0};
  // One entry per race: its turn count and its virtual time in seconds.
  std::vector<double> turns, seconds;
  std::map<std::string, long long> met;
  // Landings per square index, sized by Count to the squares asked for.
  std::vector<long long> landings;
};

Counts Count(const std::string& text, std::size_t squares) {
  Counts c;
  c.landings.assign(squares, 0);
  const std::vector<Line> lines = Lines(text);
  // Points into `lines`, which outlives the loop; it is reset at each "over" so a race's first
  // walk never looks at the last race.
  const Line* last = nullptr;  // the race's last landing
  for (const Line& line : lines) {
    const std::string event = line.Text("event");
    if (event == "over") {
      ++c.races;
      // winner is 1 or 2, so it indexes wins directly after subtracting one.
      ++c.wins[line.Number("winner") - 1];
      c.turns.push_back(double(line.Number("turns")));
      c.seconds.push_back(double(line.Number("virtual_ms")) / 1000);
      last = nullptr;
    } else if (event == "landing") {
      // at() throws std::out_of_range for a square at or past `squares`, so too small a board size
      // fails the test.
      ++c.landings.at(std::size_t(line.Number("square")));
      ++c.met[line.Text("kind")];
      const int p = int(line.Number("player"));
      if (line.Text("walk") == "forward") {
        // Hungry when the walk began: as the last landing left the player,
        // unless it was the player's own on a stamina square.
        ++c.walks[p - 1];
        // The previous landing's player list gives this player's state as the walk began, unless
        // that landing was this player's own on an HPup square.
        if (last && last->Hungry(p) &&
            !(last->Number("player") == p && last->Text("kind") == "HPup"))
          ++c.hungry[p - 1];
      }
      last = &line;
    }
  }
  return c;
}

TEST_F(SimTest, BalanceFiguresAgreeWithTheTranscriptOfTheSameRun) {
  const std::string plain = Path("plain.jsonl");
  ASSERT_EQ(Run({"--data", Path(""), "--races", "30", "--seed", "3", "--transcript", plain}), 0);
  const std::string plainOut = out.str();
  // Without --balance none of the share figures are printed.
  EXPECT_EQ(plainOut.find("_share"), std::string::npos) << plainOut;
  ASSERT_EQ(Run({"--data", Path(""), "--races", "30", "--seed", "3", "--balance", "--transcript",
                 Path("t.jsonl")}),
            0)
      << err.str();
  const std::string text = ReadText(Path("t.jsonl"));
  // Counting changes no race, and the usual lines come first as they were.
  EXPECT_EQ(text, ReadText(plain));
  // The comparison stops before races_per_second, a rate the two runs need not share.
  const std::string head = plainOut.substr(0, plainOut.find("races_per_second"));
  EXPECT_EQ(out.str().substr(0, head.size()), head);
  auto figures = Figures();

  const Counts c = Count(text, kMaxSquares);
  ASSERT_EQ(c.races, 30);
  EXPECT_EQ(figures["player1_share"], ShareText(c.wins[0], c.races));
  EXPECT_EQ(figures["player2_share"], ShareText(c.wins[1], c.races));
  // The edge line must say "more than chance" exactly when player 1's interval leaves out one
  // half.
  const bool beyondChance = !sim::Wilson(c.wins[0], c.races).Contains(0.5);
  EXPECT_NE(figures["player1_edge"].find(beyondChance ? ": more than chance at 95%"
                                                      : ": within chance at 95%"),
            std::string::npos)
      << figures["player1_edge"];
  const auto [turnsMean, turnsSd] = MeanAndSpread(c.turns);
  EXPECT_EQ(figures["turns_mean"], Fixed(turnsMean, 2));
  EXPECT_EQ(figures["turns_sd"], Fixed(turnsSd, 2));
  const auto [secondsMean, secondsSd] = MeanAndSpread(c.seconds);
  EXPECT_EQ(figures["game_seconds_mean"], Fixed(secondsMean, 2));
  EXPECT_EQ(figures["game_seconds_sd"], Fixed(secondsSd, 2));
  for (int p = 0; p < 2; ++p) {
    EXPECT_GT(c.walks[p], 0);
    EXPECT_EQ(figures["player" + std::to_string(p + 1) + "_hungry_walks"],
              Fixed(double(c.hungry[p]) / double(c.walks[p]), 4) + " (" +
                  std::to_string(c.hungry[p]) + " of " + std::to_string(c.walks[p]) + ")");
  }
  EXPECT_GT(c.hungry[0] + c.hungry[1], 0) << "the default board leaves players hungry";
  // Every kind gets a met_ line, 0 when it was never landed on, including "other".
  for (const char* kind : {"normal", "susume", "modoru", "HPup", "yasumi", "slotchange", "start1",
                           "start2", "goal1", "goal2", "other"})
    EXPECT_EQ(figures[std::string("met_") + kind],
              std::to_string(c.met.count(kind) ? c.met.at(kind) : 0))
        << kind;
  std::istringstream board(figures["landings"]);
  // The landings figure is a list of counts separated by spaces, one per square from square 0.
  std::vector<long long> printed{std::istream_iterator<long long>(board), {}};
  ASSERT_GT(printed.size(), 20u);
  // Squares past the printed list must have no landings at all.
  for (std::size_t q = 0; q < kMaxSquares; ++q)
    EXPECT_EQ(q < printed.size() ? printed[q] : 0, c.landings[q]) << q;
}

TEST_F(SimTest, ThePictureShowsTheBoardColouredByLandings) {
  WriteShortBoard();
  const std::string picture = Path("report.png");
  ASSERT_EQ(Run({"--data", Path(""), "--races", "30", "--seed", "3", "--report", picture,
                 "--transcript", Path("t.jsonl")}),
            0)
      << err.str();
  EXPECT_NE(out.str().find("\nlandings: "), std::string::npos);
  const std::vector<long long> landings = Count(ReadText(Path("t.jsonl")), 22).landings;

  // The picture: twenty squares to a row, two rows for 22 squares.
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(picture), "PNG"));
  // 840 by 654 pixels for 22 squares, twenty squares to a row as the comment above says.
  EXPECT_EQ(image.width(), 840);
  EXPECT_EQ(image.height(), 654);
  EXPECT_EQ(sim::report::Height(22), 654);
  const long long most = *std::max_element(landings.begin(), landings.end());
  auto bar = [&image](int square) {
    // Samples one pixel of the square's bar, dropping the alpha byte so it compares with the
    // colour constants.
    return image.pixel(sim::report::BarX(square), sim::report::BarY(square)) & 0xffffff;
  };
  for (int q = 0; q < 22; ++q) {
    const long long n = landings[std::size_t(q)];
    if (n == 0) {
      EXPECT_EQ(bar(q), sim::report::kNeverLanded) << q;
    } else if (n == most) {
      EXPECT_EQ(bar(q), sim::report::kMost) << q;
    }
    // Fewer landings, a lighter bar.
    for (int r = 0; r < 22; ++r) {
      // For every pair where q has fewer landings than r but at least one, q's bar must have more
      // green, so the shade follows the count.
      if (n > 0 && n < landings[std::size_t(r)]) {
        EXPECT_GT(qGreen(bar(q)), qGreen(bar(r))) << q << " " << r;
      }
    }
  }
  // Each square shows its kind's own tile: squares 2 and 4 are both grass
  // ("normal"), 6 a stamina square.
  auto tile = [&image](int square) {
    // The tile sits right above the bar, from the left edge of its cell; one column short of the
    // cell width is taken.
    const int x = sim::report::BarX(square) - sim::report::kCellWidth / 2;
    const int y =
        sim::report::BarY(square) - sim::report::kBarHeight / 2 - sim::report::kTileHeight;
    return image.copy(x, y, sim::report::kCellWidth - 1, sim::report::kTileHeight);
  };
  EXPECT_EQ(tile(2), tile(4));
  EXPECT_NE(tile(2), tile(6));
}

TEST_F(SimTest, SwapPlaysEachRaceAgainWithTheSeatsChanged) {
  auto run = [this](const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--data", Path(""), "--races",      "12",           "--seed",
                                     "5",      "--swap", "--transcript", Path("t.jsonl")};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_EQ(Run(args), 0) << err.str();
    return Lines(ReadText(Path("t.jsonl")));
  };
  // The default pair: the character wins are the seat wins put back.
  std::vector<Line> lines = run({});
  auto figures = Figures();
  // --swap plays each of the 12 races twice, so 24 races make 12 pairs.
  EXPECT_EQ(figures["races"], "24");
  EXPECT_EQ(figures["swap_pairs"], "12");
  // Player 1 defaults to sapolu.ycd from the data folder.
  EXPECT_TRUE(figures["character1"].ends_with("/sapolu.ycd")) << figures["character1"];
  long long seat1 = 0, character1 = 0;
  for (const Line& line : lines)
    if (line.Text("event") == "over") {
      // Even races are the replays with seats changed, so there character 1 is in seat 2: a seat-2
      // win in race 2 gives again true and winner == 1 false, and the != counts it for character
      // 1.
      const bool again = line.Number("race") % 2 == 0;
      seat1 += line.Number("winner") == 1;
      character1 += (line.Number("winner") == 1) != again;
    }
  EXPECT_EQ(figures["first_mover_share"], ShareText(seat1, 24));
  EXPECT_EQ(figures["character1_share"], ShareText(character1, 24));
  EXPECT_EQ(figures["character2_share"], ShareText(24 - character1, 24));

  // Two copies of one character: each race is played again move for move,
  // so each copy wins one of every pair, and the edges are equal.
  lines = run({"--player2", Path("sapolu.ycd")});
  figures = Figures();
  // With one character in both seats, each replay is the same race move for move with the winner's
  // seat reversed, so each copy wins 12 of 24.
  EXPECT_EQ(figures["character1_share"], figures["character2_share"]);
  EXPECT_EQ(figures["character1_edge"], "+0.00 points: within chance at 95%");
  EXPECT_EQ(figures["character2_edge"], "+0.00 points: within chance at 95%");
  std::map<long long, std::vector<std::string>> byRace;
  for (const Line& line : lines)
    byRace[line.Number("race")].push_back(line.text.substr(line.text.find(",\"event\"")));
  ASSERT_EQ(byRace.size(), 24u);
  for (long long race = 1; race < 24; race += 2) EXPECT_EQ(byRace[race], byRace[race + 1]) << race;
  // Different pairs still differ, so the equality above comes from the replay and not from every
  // race being alike.
  EXPECT_NE(byRace[1], byRace[3]);
}

TEST_F(SimTest, AReportThatCannotBeWrittenStopsBeforeAnyRace) {
  fs::create_directories(Path("folder.png"));
  // A missing folder, a path that is a folder, a file not ending in .png, and below, a folder the
  // user may not write into.
  std::vector<std::string> bad = {Path("no-such-folder/r.png"), Path("folder.png"),
                                  Path("report.jpg")};
  if (geteuid() != 0) {  // root writes into any folder
    fs::create_directories(Path("locked"));
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    bad.push_back(Path("locked/r.png"));
  }
  for (const std::string& path : bad) {
    EXPECT_EQ(Run({"--data", Path(""), "--report", path, "--transcript", Path("t.jsonl")}), 1)
        << path;
    EXPECT_EQ(err.str().rfind(path + ": ", 0), 0u) << err.str();
    EXPECT_EQ(out.str(), "") << path;
    // The report path is checked before the first race, so no transcript is started and nothing
    // goes to out.
    EXPECT_FALSE(fs::exists(Path("t.jsonl"))) << path;
  }
  // The failed run must not have removed or replaced the folder it could not write to.
  EXPECT_TRUE(fs::is_directory(Path("folder.png")));

  // Nor without the program that draws it, neither beside the simulator nor
  // installed from there.
  EXPECT_EQ(
      sim::Run({"--data", Path(""), "--report", Path("r.png"), "--transcript", Path("t.jsonl")},
               out, err, Path("")),
      1);
  // The test folder given as program folder holds no marupeko-sim-report, so the run stops with
  // this reason.
  EXPECT_NE(err.str().find("needs marupeko-sim-report"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(Path("t.jsonl")));
}

// The figures travel as text to the program that draws them: whatever a
// value holds comes back as it was, and what the program cannot draw is
// said in its own words.
TEST_F(SimTest, TheReportProgramGetsItsFiguresWholeAndSaysWhatItCannotDraw) {
  sim::ReportFigures figures;
  figures.picture = "balance";
  // Backslashes, a newline, ": " and a written "\n" in one value must all come back as they were.
  figures.Set("character1", "a\\b\nc: d\\n");
  figures.Set("landings", "3 -1 x 12");
  std::stringstream text;
  figures.Write(text);
  const Result<sim::ReportFigures> back = sim::ReportFigures::Read(text);
  ASSERT_TRUE(Ok(back));
  EXPECT_EQ(back->picture, "balance");
  EXPECT_EQ(back->lines, figures.lines);
  // Numbers keeps only the words that read as numbers: "x" is dropped and -1 kept.
  EXPECT_EQ(back->Numbers("landings"), (std::vector<long long>{3, -1, 12}));
  // Refused: an empty text, one whose picture line comes after another line, and a line without ":
  // ".
  for (const char* bad : {"", "landings: 1\npicture: balance\n", "picture balance\n"}) {
    std::istringstream in(bad);
    EXPECT_FALSE(sim::ReportFigures::Read(in).ok()) << bad;
  }

  const std::string program = sim::FindReportProgram(SIM_PROGRAM_DIR);
  ASSERT_FALSE(program.empty());
  figures.picture = "nothing";
  Result<> drawn = sim::DrawReport(program, Path("r.png"), figures);
  ASSERT_FALSE(drawn.ok());
  // The report program's own reason for a kind it cannot draw reaches the caller word for word.
  EXPECT_EQ(drawn.problem, "no picture of the kind \"nothing\" is drawn here");
  figures.picture = "balance";
  figures.Set("tiles", Path("no-tiles.ymd"));
  drawn = sim::DrawReport(program, Path("r.png"), figures);
  ASSERT_FALSE(drawn.ok());
  EXPECT_EQ(drawn.problem.rfind(Path("no-tiles.ymd") + ": ", 0), 0u) << drawn.problem;
  // Neither failed drawing leaves a picture behind.
  EXPECT_FALSE(fs::exists(Path("r.png")));
}

// A character of the fixture's pictures with its own reel, written to `file`.
void WriteReelCharacter(const std::string& file, std::int32_t interval, std::int32_t step,
                        std::int32_t arrowRow) {
  // A five-line fixture sheet with stamina 80; only the reel's pace and arrow row are varied by
  // the callers.
  CharacterSheet sheet = FixtureSheet({"一", "二", "三", "四", "五"});
  sheet.stamina = 80;
  sheet.spinInterval = interval;
  sheet.spinStep = step;
  sheet.arrowRow = arrowRow;
  const Bytes bytes = WriteCharacter("てすと", StandardImageOrder(), sheet);
  ASSERT_TRUE(Ok(WriteWholeFile(file, bytes)));
}

TEST_F(SimTest, ALeagueGivesTheSameFiguresWithOneWorkerOrTwoAndMergesOnlyOnce) {
  WriteReelCharacter(Path("slow.ycd"), 600, 30, 1);
  auto league = [this](const char* jobs, const char* result) {
    EXPECT_EQ(
        Run({"league", Path("sapolu.ycd"), Path("kirande.ycd"), Path("slow.ycd"), "--data",
             Path(""), "--races", "60", "--seed", "3", "--jobs", jobs, "--result", Path(result)}),
        0)
        << err.str();
    return out.str();
  };
  const std::string one = league("1", "one.result");
  const std::string two = league("2", "two.result");
  EXPECT_EQ(one, two);
  EXPECT_EQ(ReadText(Path("one.result")), ReadText(Path("two.result")));
  // Three characters give three pairs, each played 60 times in each seat: 3 x 60 x 2 = 360 races.
  EXPECT_NE(one.find("races: 360 of 360 "), std::string::npos) << one;
  EXPECT_NE(one.find("てすと (slow.ycd)"), std::string::npos) << one;
  EXPECT_NE(one.find(" wins "), std::string::npos) << one;

  // The result file alone gives the same table; twice, its blocks are refused.
  EXPECT_EQ(Run({"merge", Path("one.result")}), 0) << err.str();
  EXPECT_EQ(out.str(), one);
  // The same blocks in two result files are counted once only, so the merge is refused.
  EXPECT_EQ(Run({"merge", Path("one.result"), Path("two.result")}), 1);
  EXPECT_NE(err.str().find("in two results"), std::string::npos) << err.str();
  // Another seed is another league.
  EXPECT_EQ(Run({"league", Path("sapolu.ycd"), Path("kirande.ycd"), "--data", Path(""), "--races",
                 "10", "--seed", "4", "--shard", "1/2", "--result", Path("s.result")}),
            0)
      << err.str();
  // A result made with seed 4 cannot be merged with one made with seed 3.
  EXPECT_EQ(Run({"merge", Path("one.result"), Path("s.result")}), 1);
  EXPECT_NE(err.str().find("another league"), std::string::npos) << err.str();
}

// A pair's block in a league is the pair run with swapped seats from the
// block's own seed: the same wins for each character.
TEST_F(SimTest, ALeaguePairPlaysAsThePairRunWithSwappedSeats) {
  ASSERT_EQ(Run({"league", Path("sapolu.ycd"), Path("kirande.ycd"), "--data", Path(""), "--races",
                 "40", "--seed", "3", "--result", Path("l.result")}),
            0)
      << err.str();
  std::istringstream result(ReadText(Path("l.result")));
  std::string line;
  std::int64_t races = -1, wins[2] = {-1, -1};
  while (std::getline(result, line))
    if (line.rfind("pair 0 1 0 ", 0) == 0)
      std::istringstream(line.substr(11)) >> races >> wins[0] >> wins[1];
  // 40 races played in both seats give 80.
  ASSERT_EQ(races, 80) << ReadText(Path("l.result"));

  // The same pair run alone with the seed BlockSeed gives for the league seed and the block's
  // three numbers.
  ASSERT_EQ(Run({"--data", Path(""), "--races", "40", "--seed",
                 std::to_string(sim::BlockSeed(3, 0, 1, 0)), "--swap"}),
            0)
      << err.str();
  const std::string pair = out.str();
  for (int c = 0; c < 2; ++c) {
    const std::string key = "character" + std::to_string(c + 1) + "_share: ";
    const std::size_t at = pair.find(key);
    ASSERT_NE(at, std::string::npos) << pair;
    // Shares are printed to four places and one race of 80 is 0.0125, so the share times 80,
    // rounded, gives the win count back exactly.
    EXPECT_EQ(std::lround(std::stod(pair.substr(at + key.size())) * 80), wins[c]) << pair;
  }
}

TEST(Verdict, SaysHowSureAndWhereTheGuidesAre) {
  struct Case {
    std::int64_t wins, races;
    const char* line;
  };
  // 55% and 45% are the guides; a win rate past chance but inside them, such as 54%, is named
  // stronger without the guide, and the ± margin shrinks as the races grow.
  const Case cases[] = {
      {580, 1000, "A wins 58% ± 3: stronger than chance, above the 55% guide"},
      {540, 1000, "A wins 54% ± 3: stronger than chance"},
      {510, 1000, "A wins 51% ± 3: within chance"},
      {400, 1000, "A wins 40% ± 3: weaker than chance, below the 45% guide"},
      {5800, 10000, "A wins 58% ± 1: stronger than chance, above the 55% guide"},
      {20, 20, "A wins 100% ± 16: stronger than chance, above the 55% guide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sim::Verdict("A", c.wins, c.races), c.line);
  }
}

// A person aims where a digit stays in view for its reaction, and there
// only; elsewhere it plays exactly as the computer.
TEST_F(SimTest, ThePersonModelAimsOnlyWhereTheReelLetsIt) {
  struct Pace {
    std::int32_t interval, step, arrowRow;
    bool aims;
  };
  // Bottom-row reels of 30-row steps keep their pace on any board: a
  // slowing square changes neither.
  const Pace paces[] = {
      {100, 30, 2, false},  // 100 ms a digit
      {240, 30, 2, false},  // just short of a person's reaction
      {250, 30, 2, true},   // just enough
      {1000, 30, 2, true},  // a second a digit
  };
  for (const Pace& pace : paces) {
    SCOPED_TRACE(std::to_string(pace.interval) + " ms x " + std::to_string(pace.step));
    // The model's own judgement must match the table before the reel is tried in races.
    EXPECT_EQ(PersonCanAim(pace.interval, pace.step, pace.arrowRow), pace.aims);
    WriteReelCharacter(Path("reel.ycd"), pace.interval, pace.step, pace.arrowRow);
    auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> args = {"--data",  Path(""), "--player1",    Path("reel.ycd"),
                                       "--races", "30",     "--transcript", Path("t.jsonl")};
      args.insert(args.end(), more.begin(), more.end());
      EXPECT_EQ(Run(args), 0) << err.str();
      return std::make_pair(Figures(), ReadText(Path("t.jsonl")));
    };
    const auto [computer, computerRaces] = run({});
    const auto [person, personRaces] = run({"--person", "1"});
    const std::string stops = person.at("person_aimed_stops");
    // person_aimed_stops reads "N of M"; `all` is M.
    const std::string all = stops.substr(stops.find(" of ") + 4);
    if (pace.aims) {
      // Where the reel lets a person aim, every stop is aimed and player 1 wins more races than
      // the computer does with the same reel.
      EXPECT_EQ(stops, all + " of " + all);
      EXPECT_GT(std::stoi(person.at("player1_wins")), std::stoi(computer.at("player1_wins")));
    } else {
      EXPECT_EQ(stops, "0 of " + all);
      // Where it does not, no stop is aimed and the races are the computer's, byte for byte.
      EXPECT_EQ(personRaces, computerRaces);
    }
  }
  // The top row takes the digit still sliding in: it is seen one move later.
  EXPECT_FALSE(PersonCanAim(60, 6, 0));     // 300 ms a digit, 240 of it in view
  EXPECT_TRUE(PersonCanAim(70, 6, 0));      // 350 and 280
  EXPECT_FALSE(PersonCanAim(1000, 30, 0));  // comes in whole: never seen before it counts
}

}  // namespace
}  // namespace marupeko
