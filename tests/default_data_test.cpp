// SPDX-License-Identifier: GPL-3.0-or-later
// The default data set that the build makes: it reads as the game reads it,
// every role is bound, and a race on its board has a good length.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <sstream>

#include "core/data/character_file.h"
#include "core/data/file_io.h"
#include "core/data/roles.h"
#include "ok.h"
#include "pack.h"
#include "simulation.h"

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
    ASSERT_TRUE(Ok(c));
    std::vector<std::string> names;
    for (const auto& img : c.archive.images) names.push_back(img.name);
    const RoleTable roles = SpriteRoleTable(names, int(names.size()));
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

// Races between two computer players on the game's own core, to see that the
// default board makes a race of a good length that either character can win.
TEST(DefaultData, ARaceBetweenComputersTakes25To45TurnsAndEitherCanWin) {
  const BoardLoad board = LoadBoard(DataFile("map.ybd"));
  ASSERT_TRUE(Ok(board));
  EXPECT_EQ(FirstGoal(board.board.squares), 102);
  std::ostringstream out, err;
  ASSERT_EQ(sim::Run({"--races", "1000", "--seed", "20261217", "--data", GAME_DATA_DIR}, out, err),
            0)
      << err.str();
  std::printf("%s", out.str().c_str());
  std::map<std::string, double> figures;
  std::istringstream lines(out.str());
  for (std::string key; std::getline(lines, key, ':');) {
    double value = 0;
    lines >> value;
    lines.ignore(1);
    figures[key] = value;
  }
  const double turnsPerPlayer = figures["mean_turns"] / 2;
  EXPECT_GE(turnsPerPlayer, 25.0);
  EXPECT_LE(turnsPerPlayer, 45.0);
  EXPECT_GT(figures["player1_wins"], 1000 / 3);
  EXPECT_GT(figures["player2_wins"], 1000 / 3);
}

TEST(DefaultData, SameSourcesGiveTheSameBytes) {
  QTemporaryDir again;
  // Run directly, not through a shell: a path with a space stays one argument.
  QProcess make;
  make.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  make.start(QStringLiteral(MAKEDATA_TOOL), {QStringLiteral(ASSETS_DIR), again.path()});
  ASSERT_TRUE(make.waitForFinished(120000)) << make.errorString().toStdString();
  ASSERT_EQ(make.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(make.exitCode(), 0);
  for (const char* f : {"map.ybd", "haikei.ymd", "sapolu.ycd", "kirande.ycd", "title.bmp",
                        "effect01.wav", "effect02.wav"}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(ReadWholeFile(DataFile(f)).bytes,
              ReadWholeFile((again.path() + "/" + f).toStdString()).bytes);
  }
}

// The default characters' sheets are read as strictly as any character
// maker's character.json: a value the pack tool refuses stops the maker too.
TEST(DefaultData, TheMakerRefusesASheetThePackToolWouldRefuse) {
  struct Case {
    const char* what;
    QByteArray from, to;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a number written as text", "\"stamina\": 78", "\"stamina\": \"78\"",
       "sapolu.json:4: \"stamina\" is \"78\", a text in quotes; it must be a whole number"},
      {"a fraction", "\"spinStep\": 5", "\"spinStep\": 5.5",
       "sapolu.json:8: \"spinStep\" is 5.5; it must be a whole number from 1 to 30"},
      {"a drawing the maker does not have", "\"art\": \"sapolu\"", "\"art\": \"hoshi\"",
       "sapolu.json: no drawing is called \"hoshi\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir assets, out;
    ASSERT_TRUE(QDir().mkpath(assets.filePath("characters")));
    QFile original(QStringLiteral(ASSETS_DIR "/characters/sapolu.json"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray json = original.readAll();
    ASSERT_TRUE(json.contains(c.from));
    json.replace(c.from, c.to);
    QFile changed(assets.filePath("characters/sapolu.json"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(json);
    changed.close();
    QProcess make;
    make.start(QStringLiteral(MAKEDATA_TOOL), {assets.path(), out.path()});
    ASSERT_TRUE(make.waitForFinished(120000)) << make.errorString().toStdString();
    EXPECT_EQ(make.exitCode(), 1);
    const std::string said = make.readAllStandardError().toStdString();
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_FALSE(QFile::exists(out.filePath("sapolu.ycd")));
  }
}

}  // namespace
}  // namespace marupeko
