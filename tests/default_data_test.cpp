// The default data set that the build makes: it reads as the game reads it,
// every role is bound, and a race on its board has a good length.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <random>
#include <set>

#include "data/character_file.h"
#include "data/file_io.h"
#include "data/roles.h"
#include "pack.h"

#ifndef GAME_DATA_DIR
#error "GAME_DATA_DIR must name the folder of the default data set"
#endif

namespace marupeko {
namespace {

std::string DataFile(const char* name) {
  return std::string(GAME_DATA_DIR) + "/" + name;
}

TEST(DefaultData, EveryFilePassesTheChecks) {
  for (const char* f : {"sapolu.ycd", "kirande.ycd", "haikei.ymd", "map.ybd"}) {
    SCOPED_TRACE(f);
    const pack::CheckReport report = pack::Check(QString::fromStdString(DataFile(f)));
    EXPECT_EQ(report.errors, 0);
    for (const auto& line : report.lines) ADD_FAILURE() << line;  // not even a note
  }
}

TEST(DefaultData, CharactersBindEveryRoleToItsOwnImage) {
  int stepSounds = 0;
  for (const char* f : {"sapolu.ycd", "kirande.ycd"}) {
    SCOPED_TRACE(f);
    const CharacterLoad c = LoadCharacter(DataFile(f));
    ASSERT_TRUE(c.ok()) << c.problem;
    std::vector<std::string> names;
    for (const auto& img : c.archive.images) names.push_back(img.name);
    RoleTable roles{};
    WriteLoopMarkers(roles);
    BindSpriteRoles(names, roles, int(names.size()));
    EXPECT_TRUE(MissingRoleNames(names, false).empty());
    // Ten distinct sprites and five distinct portraits, each at its own place.
    std::set<int> sprites(roles.begin() + 1, roles.begin() + 18),
        faces(roles.begin() + 19, roles.begin() + 24);
    sprites.erase(-1), sprites.erase(-6), sprites.erase(-11), sprites.erase(-16);
    EXPECT_EQ(sprites.size(), 10u);
    EXPECT_EQ(faces.size(), 5u);
    EXPECT_EQ(c.sheet.lines.size(), 7u);
    EXPECT_EQ(30 % c.sheet.spinStep, 0);
    stepSounds += c.sheet.stepSound;
    // Sprites are on white (transparent) ground; portraits are opaque.
    for (const auto& img : c.archive.images)
      if (img.kind == kMaskedImage) {
        EXPECT_EQ(img.pixels.front(), 0xFFFFFFFFu) << img.name;
      }
  }
  EXPECT_EQ(stepSounds, 3);  // one character steps with sound 1, the other with 2
  const ArchiveLoad tiles = LoadArchive(DataFile("haikei.ymd"), ArchiveLayout::Tiles());
  ASSERT_TRUE(tiles.ok());
  std::vector<std::string> names;
  for (const auto& img : tiles.archive.images) {
    names.push_back(img.name);
    // A tile shows nothing through: no pure white anywhere.
    EXPECT_EQ(std::count(img.pixels.begin(), img.pixels.end(), 0xFFFFFFFFu), 0) << img.name;
  }
  EXPECT_TRUE(MissingRoleNames(names, true).empty());
}

// A race between two computer players by the rules of walking, hunger and
// squares, to see that the default board makes a race of a good length.
struct Racer {
  std::int32_t square = 2;  // where the opening leaves both players
  std::int32_t stamina = 0;
  bool hungry = false;
  int state = 0;  // 0 playing, 5 resting, 9/10 finished
  int turns = 0;
};

struct RaceOutcome {
  int turns[2];
  int winner;
};

RaceOutcome SimulateRace(const std::vector<Square>& board, const CharacterSheet sheets[2],
                         std::mt19937& rng) {
  Racer racers[2];
  for (int i = 0; i < 2; ++i) racers[i].stamina = sheets[i].stamina;
  int current = 0, winner = -1;
  auto walk = [&](Racer& r, int squares, int dir) {
    for (int s = 0; s < squares; ++s) {
      r.square += dir;
      r.stamina = r.stamina > 0 ? r.stamina - 1 : 0;
      bool stop = false;
      if (r.stamina <= 0 && !r.hungry) r.hungry = stop = true;
      if (board[std::size_t(r.square)].kind == SquareKind::Goal1) {
        r.state = racers[0].state == 9 || racers[1].state == 9 ? 10 : 9;
        stop = true;
      }
      if (stop) return;
    }
  };
  auto length = [](const Racer& r, int n) { return std::max(r.hungry ? n / 2 : n, 1); };
  std::uniform_int_distribution<int> digit(1, 6);
  for (int guard = 0; guard < 10000; ++guard) {
    Racer& r = racers[current];
    ++r.turns;
    walk(r, length(r, digit(rng)), +1);
    for (;;) {  // landings until the turn is handed on
      const Square& sq = board[std::size_t(r.square)];
      if (racers[0].state >= 9 && racers[1].state >= 9)
        return {{racers[0].turns, racers[1].turns}, winner};
      if (r.state == 9 && winner < 0) winner = current;
      if (sq.kind == SquareKind::Back)
        walk(r, sq.value, -1);
      else if (sq.kind == SquareKind::Advance)
        walk(r, length(r, sq.value), +1);
      else
        break;
    }
    const Square& sq = board[std::size_t(r.square)];
    if (sq.kind == SquareKind::Rest) r.state = 5;
    if (sq.kind == SquareKind::Stamina) {
      r.stamina += sq.value;
      r.hungry = false;
    }
    for (;;) {  // the next player: a resting one loses a turn, a finished one is skipped
      Racer& other = racers[1 - current];
      if (other.state == 9) break;
      current = 1 - current;
      const bool wasPlaying = other.state == 0;
      other.state = 0;
      if (wasPlaying) break;
    }
  }
  ADD_FAILURE() << "the race never ended";
  return {{0, 0}, -1};
}

TEST(DefaultData, ARaceBetweenComputersTakes25To45Turns) {
  const BoardLoad board = LoadBoard(DataFile("map.ybd"));
  ASSERT_TRUE(board.ok()) << board.problem;
  EXPECT_EQ(FirstGoal(board.board.squares), 102);
  const CharacterSheet sheets[2] = {LoadCharacter(DataFile("sapolu.ycd")).sheet,
                                    LoadCharacter(DataFile("kirande.ycd")).sheet};
  const std::uint32_t seed = 20261217;
  std::mt19937 rng(seed);
  constexpr int kRaces = 2000;
  double turns = 0;
  int wins[2] = {0, 0};
  for (int i = 0; i < kRaces; ++i) {
    const RaceOutcome o = SimulateRace(board.board.squares, sheets, rng);
    turns += o.turns[0] + o.turns[1];
    ++wins[o.winner];
  }
  const double meanTurns = turns / (2.0 * kRaces);
  std::printf("seed %u: %d races, %.1f turns per player, wins %d : %d\n", seed, kRaces, meanTurns,
              wins[0], wins[1]);
  EXPECT_GE(meanTurns, 25.0);
  EXPECT_LE(meanTurns, 45.0);
  // Neither character is a sure winner.
  EXPECT_GT(wins[0], kRaces / 3);
  EXPECT_GT(wins[1], kRaces / 3);
}

TEST(DefaultData, SameSourcesGiveTheSameBytes) {
  QTemporaryDir again;
  const QString tool = QStringLiteral(MAKEDATA_TOOL);
  ASSERT_EQ(
      std::system((tool + " " + QStringLiteral(ASSETS_DIR) + " " + again.path() + " 2>/dev/null")
                      .toLocal8Bit()
                      .constData()),
      0);
  for (const char* f : {"map.ybd", "haikei.ymd", "sapolu.ycd", "kirande.ycd", "title.bmp",
                        "effect01.wav", "effect02.wav"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(ReadWholeFile(DataFile(f)).bytes,
              ReadWholeFile((again.path() + "/" + f).toStdString()).bytes);
  }
}

}  // namespace
}  // namespace marupeko
