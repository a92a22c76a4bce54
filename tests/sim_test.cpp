// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim: its command line, its exit statuses and its transcript, on the
// default data set and on a short board made with the game's own writer.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/board_map.h"
#include "data/file_io.h"
#include "data/race_data.h"
#include "ok.h"
#include "simulation.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif

namespace marupeko {
namespace {

namespace fs = std::filesystem;

class SimTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("marupeko-sim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"map.ybd", "haikei.ymd", "sapolu.ycd", "kirande.ycd"})
      fs::copy_file(fs::path(GAME_DATA_DIR) / f, dir_ / f);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A short board: start, a few squares of each kind, the goal on 14.
  void WriteShortBoard() {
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
    for (int i = 0; i < 7; ++i) squares.push_back(Square{0, "goal2", 0, "表彰台"});
    const Result<Bytes> written = WriteBoardMap(squares);
    ASSERT_TRUE(Ok(written));
    ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), *written)));
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return sim::Run(args, out, err);
  }
  std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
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
  EXPECT_EQ(std::stoi(figures["player1_wins"]) + std::stoi(figures["player2_wins"]), 20);
  for (const char* key : {"mean_turns", "median_turns", "races_per_second"})
    EXPECT_TRUE(figures.count(key)) << key;
  ASSERT_EQ(Run({"--data", Path(""), "--races", "20", "--seed", "7", "--transcript", b}), 0);
  ASSERT_EQ(Run({"--data", Path(""), "--races", "20", "--seed", "8", "--transcript", c}), 0);
  const std::string text = ReadText(a);
  EXPECT_EQ(text, ReadText(b));
  EXPECT_NE(text, ReadText(c));

  // One object a line, LF only, no BOM; races in order; each race's "over"
  // counts its "turn" lines; a bonus or back walk counts the square's value.
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::istringstream lines(text);
  int race = 1, turns = 0, overs = 0, landings = 0, chained = 0;
  // The short board's back and advance squares and their values.
  const std::map<int, std::string> walkOn = {{3, "2"}, {5, "1"}, {11, "1"}};
  std::string lastValue;  // of the square the last walk ended on
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.front(), '{');
    ASSERT_EQ(line.back(), '}');
    const std::string head = "{\"race\":" + std::to_string(race) + ",\"event\":\"";
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    const std::string event = line.substr(head.size(), line.find('"', head.size()) - head.size());
    if (event == "turn") {
      ++turns;
    } else if (event == "landing") {
      ++landings;
      EXPECT_NE(line.find(",\"players\":[{\"square\":"), std::string::npos) << line;
      if (line.find("\"walk\":\"forward\"") == std::string::npos) {
        ++chained;
        EXPECT_NE(line.find("\"count\":" + lastValue + ","), std::string::npos) << line;
      }
      const int square = std::stoi(line.substr(line.find("\"square\":") + 9));
      lastValue = walkOn.count(square) ? walkOn.at(square) : "";
    } else {
      ASSERT_EQ(event, "over");
      EXPECT_NE(line.find(",\"turns\":" + std::to_string(turns) + ","), std::string::npos) << line;
      ++overs;
      ++race;
      turns = 0;
    }
  }
  EXPECT_EQ(overs, 20);
  EXPECT_GT(landings, 40);
  EXPECT_GT(chained, 0);
}

TEST_F(SimTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--races"},         {"--races", "0"}, {"--races", "-3"},
      {"--races", "many"}, {"--seed", "-1"}, {"--seed", "4294967296"},
      {"--frobnicate"},    {"--data", ""},   {"--races", "1", "x"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2) << args.back();
    EXPECT_NE(err.str().find("Usage: marupeko-sim"), std::string::npos);
  }
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(out.str().find("--transcript FILE"), std::string::npos);
}

TEST_F(SimTest, MissingOrRefusedDataIsNamedBeforeAnyTranscriptIsWritten) {
  fs::remove(Path("map.ybd"));
  fs::remove(Path("kirande.ycd"));
  const std::string transcript = Path("t.jsonl");
  EXPECT_EQ(Run({"--data", Path(""), "--transcript", transcript}), 1);
  EXPECT_NE(err.str().find("map.ybd"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("kirande.ycd"), std::string::npos) << err.str();
  const std::string said = err.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_FALSE(fs::exists(transcript));

  // Another character that the game refuses: named with the game's reason.
  ASSERT_TRUE(Ok(WriteWholeFile(Path("broken.ycd"), Bytes(60, 'x'))));
  fs::copy_file(fs::path(GAME_DATA_DIR) / "map.ybd", Path("map.ybd"));
  fs::copy_file(fs::path(GAME_DATA_DIR) / "kirande.ycd", Path("kirande.ycd"));
  EXPECT_EQ(Run({"--data", Path(""), "--player2", Path("broken.ycd"), "--transcript", transcript}),
            1);
  EXPECT_EQ(err.str().rfind(Path("broken.ycd") + ": ", 0), 0u) << err.str();
  EXPECT_GT(err.str().size(), Path("broken.ycd").size() + 3);
  EXPECT_FALSE(fs::exists(transcript));
}

// A run that cannot write its transcript (here: a file size limit, as a full
// disk would) fails and leaves the transcript of the last run as it was.
TEST_F(SimTest, ATranscriptIsKeptWhenARunFails) {
  const std::string transcript = Path("t.jsonl");
  ASSERT_EQ(Run({"--data", Path(""), "--races", "1", "--transcript", transcript}), 0);
  const std::string kept = ReadText(transcript);
  ASSERT_LT(kept.size(), 64u * 1024);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    _exit(Run({"--data", Path(""), "--races", "200", "--seed", "3", "--transcript", transcript}));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(transcript), kept);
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
  EXPECT_EQ(transcript({"--player2", Path("kirande.ycd")}), usual);
  // サポル against サポル: player 2 starts with サポル's stamina and reel.
  const std::string twins = transcript({"--player2", Path("sapolu.ycd")});
  EXPECT_NE(twins, usual);
}

}  // namespace
}  // namespace marupeko
