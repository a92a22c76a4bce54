// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-makedata: builds the game's default data set from the sources in
// assets/ (the characters' sheets and the board table) and the pictures and
// footsteps drawn and synthesised here in code, then checks every file.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <vector>

#include "art.h"
#include "characters.h"
#include "core/data/archive_writer.h"
#include "core/data/character_sheet.h"
#include "core/data/roles.h"
#include "face.h"
#include "pack.h"
#include "pixels.h"
#include "shell/qt_data/qt_data.h"
#include "sounds.h"
#include "tiles.h"
#include "title.h"

namespace {

using namespace marupeko;

// Builds one character archive from its description. Each sprite name is rendered at 50x60 with
// field 0 and sprite pixels. Each expression is rendered at 100x135 with field 1 over the default
// ground. The encoded sheet is added, and the archive is written to out. Failures after the read
// carry the JSON path as a prefix.
Result<> MakeCharacter(const QString& json, const QString& out) {
  // The same checked reading as any character maker's character.json.
  const Result<pack::CharacterDescription> character = pack::ReadCharacterJson(json);
  if (!character.ok()) return Fail(character.problem);
  const auto drawn = art::MakeCharacterArt(character->art);
  // MakeCharacterArt gives a null result when the description names a drawing that does not exist.
  if (!drawn) return Fail(json.toStdString() + ": no drawing is called \"" + character->art + "\"");
  ArchiveSource src;
  src.name = character->name;
  for (const char* name : kSpriteNames) {
    const art::Pose pose = art::PoseOf(name);
    const QImage img = art::Render(50, 60, [&](QPainter& p) { drawn->Sprite(p, pose); });
    src.images.push_back({name, 50, 60, 0, makedata::SpritePixels(img)});
  }
  for (const char* name : kExpressionNames) {
    const art::Face face = art::FaceOf(name);
    const QImage img = art::Render(100, 135, [&](QPainter& p) { drawn->Portrait(p, face); });
    src.images.push_back({name, 100, 135, 1, makedata::OpaquePixels(img)});
  }
  Result<Bytes> sheet = EncodeCharacterSheet(character->sheet);
  if (!sheet.ok()) return Fail(json.toStdString() + ": " + sheet.problem);
  src.sheet = *std::move(sheet);
  const Result<Bytes> archive = WriteImageArchive(src);
  if (!archive.ok()) return Fail(json.toStdString() + ": " + archive.problem);
  return WriteFile(out, *archive);
}

Result<> MakeTiles(const QString& out) {
  ArchiveSource src;
  src.name = "haikei";
  for (const char* name : kTileNames) {
    const QImage img = art::Render(80, 150, [&](QPainter& p) { art::DrawTile(p, name); });
    src.images.push_back({name, 80, 150, 0, makedata::OpaquePixels(img)});
  }
  const Result<Bytes> archive = WriteImageArchive(src);
  if (!archive.ok()) return Fail(archive.problem);
  return WriteFile(out, *archive);
}

Result<> MakeBoard(const QString& sources, const QString& out) {
  const Result<pack::Built> board = pack::BuildFromFolder(sources, pack::FileType::Board);
  if (!board.ok()) return Fail(board.problem);
  return WriteFile(out, board->bytes);
}

Result<> MakeTitle(const QString& out) {
  const auto p1 = art::MakeCharacterArt("sapolu"), p2 = art::MakeCharacterArt("kirande");
  return SavePicture(art::DrawTitle(*p1, *p2), out, "BMP");
}

// The game's icon at the sizes a desktop asks for: DIR/marupeko-N.png.
Result<> MakeIcons(const QString& folder) {
  QDir().mkpath(folder);
  // A default Result<> is success, as MakeDataSet's return {} shows. The loop stops at the first
  // failed save and returns it. Otherwise it returns the last success.
  Result<> saved;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    saved = SavePicture(art::GameIcon(size),
                        QDir(folder).filePath(QString("marupeko-%1.png").arg(size)), "PNG");
    if (!saved.ok()) break;
  }
  return saved;
}

// Steps run in list order and the first failure ends the run, so files after it are not written.
// The lambdas capture assets and out by reference, which holds because every step runs before this
// function returns.
Result<> MakeDataSet(const QDir& assets, const QDir& out) {
  using Step = std::function<Result<>()>;
  const std::vector<Step> steps = {
      [&] {
        return MakeCharacter(assets.filePath("characters/sapolu.json"), out.filePath("sapolu.ycd"));
      },
      [&] {
        return MakeCharacter(assets.filePath("characters/kirande.json"),
                             out.filePath("kirande.ycd"));
      },
      [&] { return MakeTiles(out.filePath("haikei.ymd")); },
      [&] { return MakeBoard(assets.filePath("board"), out.filePath("map.ybd")); },
      [&] { return MakeTitle(out.filePath("title.bmp")); },
      [&] { return WriteFile(out.filePath("effect01.wav"), AsBytes(art::FootstepWav(1))); },
      [&] { return WriteFile(out.filePath("effect02.wav"), AsBytes(art::FootstepWav(2))); },
  };
  for (const Step& step : steps)
    if (Result<> made = step(); !made.ok()) return made;
  return {};
}

// Maps a result to an exit status: 0 on success, or 1 after printing the problem with the tool's
// name.
int Report(const Result<>& made) {
  if (made.ok()) return 0;
  std::fprintf(stderr, "marupeko-makedata: %s\n", made.problem.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to Qt's offscreen platform so the tool runs without a display, but keeps any platform
  // the environment already sets.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  // The --icons form is tested first. Any other three-part command line is ASSETS_DIR OUT_DIR, and
  // every other count is a usage error with status 2.
  if (args.size() == 3 && args[1] == "--icons") return Report(MakeIcons(args[2]));
  if (args.size() != 3) {
    std::fprintf(stderr,
                 "usage: marupeko-makedata ASSETS_DIR OUT_DIR\n"
                 "       marupeko-makedata --icons DIR\n");
    return 2;
  }
  QDir().mkpath(args[2]);
  const QDir out(args[2]);
  // A build failure ends the run with its own status before any file is checked.
  if (const int status = Report(MakeDataSet(QDir(args[1]), out)); status != 0) return status;
  // The set must read exactly as the game reads it.
  int problems = 0;
  // Only the two character archives, the tiles and the board are passed to Check. The title
  // picture and the footstep sounds are not.
  for (const char* file : {"sapolu.ycd", "kirande.ycd", "haikei.ymd", "map.ybd"}) {
    const pack::CheckReport report = pack::Check(out.filePath(file));
    for (const auto& line : report.lines) std::fprintf(stderr, "%s\n", line.c_str());
    problems += report.errors;
  }
  // Every check report is printed in full, and the exit status is 1 if any of them counted an
  // error.
  return problems ? 1 : 0;
}
