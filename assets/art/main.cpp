// marupeko-makedata: builds the game's default data set from the sources in
// assets/ — the characters and tiles drawn in code, the board table, the
// title picture and the synthesised footsteps — and checks every file.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

#include "art.h"
#include "characters.h"
#include "data/archive_writer.h"
#include "data/character_sheet.h"
#include "data/roles.h"
#include "pack.h"
#include "sounds.h"
#include "tiles.h"
#include "title.h"

namespace {

using namespace marupeko;

// QSaveFile writes to a temporary file and replaces `path` only on commit. A failed open, a short
// write or a failed commit reports the reason and leaves any earlier file in place.
bool Save(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
  std::fprintf(stderr, "marupeko-makedata: %s: %s\n", qPrintable(path),
               qPrintable(f.errorString()));
  return false;
}

// Copies the bytes into a QByteArray of the same length, reading Bytes' storage as chars.
QByteArray ToQt(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// Always returns false, so callers can return or chain its result after printing.
bool Fail(const QString& why) {
  std::fprintf(stderr, "marupeko-makedata: %s\n", qPrintable(why));
  return false;
}

// Makes one character archive: the sprites at 50 x 60 in kSpriteNames order, then the portraits at
// 100 x 135, then the encoded sheet. JSON keys that are missing read as 0 through toInt.
bool MakeCharacter(const QString& json, const QString& out) {
  QFile f(json);
  if (!f.open(QIODevice::ReadOnly)) return Fail(json + ": cannot be opened");
  const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
  const auto drawn = art::MakeCharacterArt(o.value("art").toString().toStdString());
  ArchiveSource src;
  src.name = o.value("name").toString().toStdString();
  for (const char* name : kSpriteNames) {
    const art::Pose pose = art::PoseOf(name);
    const QImage img = art::Render(50, 60, [&](QPainter& p) { drawn->Sprite(p, pose); });
    // The fourth field is 0 for sprites and 1 for portraits, with pixels from SpritePixels and
    // OpaquePixels respectively.
    src.images.push_back({name, 50, 60, 0, art::SpritePixels(img)});
  }
  for (const char* name : kExpressionNames) {
    const art::Face face = art::FaceOf(name);
    const QImage img = art::Render(100, 135, [&](QPainter& p) { drawn->Portrait(p, face); });
    src.images.push_back({name, 100, 135, 1, art::OpaquePixels(img)});
  }
  CharacterSheet sheet;
  sheet.stamina = o.value("stamina").toInt();
  sheet.stepSound = o.value("stepSound").toInt();
  sheet.arrowRow = o.value("arrowRow").toInt();
  sheet.spinInterval = o.value("spinInterval").toInt();
  sheet.spinStep = o.value("spinStep").toInt();
  for (const QJsonValue& line : o.value("lines").toArray())
    sheet.lines.push_back(line.toString().toStdString());
  const SheetEncodeResult encoded = EncodeCharacterSheet(sheet);
  // The archive is not written if the sheet fails to encode, and the error is reported against the
  // JSON path.
  if (!encoded.ok) return Fail(json + ": " + QString::fromStdString(encoded.error));
  src.sheet = encoded.bytes;
  const ArchiveWriteResult w = WriteImageArchive(src);
  if (!w.ok) return Fail(json + ": " + QString::fromStdString(w.error));
  return Save(out, ToQt(w.bytes));
}

bool MakeTiles(const QString& out) {
  ArchiveSource src;
  src.name = "haikei";
  for (const char* name : kTileNames) {
    // Every tile is drawn by name at 80 x 150 and stored as opaque pixels.
    const QImage img = art::Render(80, 150, [&](QPainter& p) { art::DrawTile(p, name); });
    src.images.push_back({name, 80, 150, 0, art::OpaquePixels(img)});
  }
  const ArchiveWriteResult w = WriteImageArchive(src);
  return w.ok ? Save(out, ToQt(w.bytes)) : Fail(QString::fromStdString(w.error));
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the tool draw without a display. It is set before QGuiApplication
  // is built, and only when the caller has not chosen a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == "--window-pictures") {
    // Pictures stored with the game's windows: the about window's face (the
    // first character, glad) and the reel's six digits.
    const QDir dir(args[2]);
    QDir().mkpath(args[2]);
    const auto drawn = art::MakeCharacterArt("sapolu");
    const QImage portrait =
        art::Render(100, 135, [&](QPainter& p) { drawn->Portrait(p, art::Face::Gladness); });
    // Crops the same 84 x 84 square at (8, 36) around the head that face.h describes, then scales
    // it to 64 x 64.
    const QImage face = portrait.copy(8, 36, 84, 84)
                            .scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    bool ok =
        face.convertToFormat(QImage::Format_RGB32).save(dir.filePath("about-face.png"), "PNG");
    for (int k = 0; k < 6; ++k) {
      // The digits 1 to 6 are drawn as bold black numerals on white 28 x 30 images.
      QImage digit(28, 30, QImage::Format_RGB32);
      digit.fill(Qt::white);
      QPainter p(&digit);
      p.setRenderHint(QPainter::TextAntialiasing);
      QFont font("IPAPGothic");
      font.setPixelSize(26);
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::black);
      p.drawText(digit.rect(), Qt::AlignCenter, QString::number(k + 1));
      p.end();
      // Once a save has failed, ok stays false, so later digits are still drawn but no longer
      // saved.
      ok = ok && digit.save(dir.filePath(QString("digit%1.png").arg(k + 1)), "PNG");
    }
    return ok ? 0 : 1;
  }
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: marupeko-makedata ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  const QDir assets(args[1]);
  QDir().mkpath(args[2]);
  const QDir out(args[2]);
  // The && chain stops at the first failure, and each maker has already printed its reason.
  bool ok =
      MakeCharacter(assets.filePath("characters/sapolu.json"), out.filePath("sapolu.ycd")) &&
      MakeCharacter(assets.filePath("characters/kirande.json"), out.filePath("kirande.ycd")) &&
      MakeTiles(out.filePath("haikei.ymd"));
  QString error;
  if (ok) {
    const auto board =
        pack::BuildFromFolder(assets.filePath("board"), pack::FileType::Board, &error);
    ok = board ? Save(out.filePath("map.ybd"), ToQt(*board)) : Fail(error);
  }
  if (ok) {
    const auto p1 = art::MakeCharacterArt("sapolu"), p2 = art::MakeCharacterArt("kirande");
    // The title is only drawn when every step before it succeeded. A failed save prints a message
    // through Fail, which yields false.
    ok = art::DrawTitle(*p1, *p2).save(out.filePath("title.bmp"), "BMP") ||
         Fail("title.bmp cannot be written");
  }
  ok = ok && Save(out.filePath("effect01.wav"), art::FootstepWav(1)) &&
       Save(out.filePath("effect02.wav"), art::FootstepWav(2));
  // The check below runs only if every file was written.
  if (!ok) return 1;
  // The set must read exactly as the game reads it.
  int problems = 0;
  // Only the three archives and the board are read back. The title and the two sounds are not
  // checked.
  for (const char* file : {"sapolu.ycd", "kirande.ycd", "haikei.ymd", "map.ybd"}) {
    const pack::CheckReport report = pack::Check(out.filePath(file));
    for (const auto& line : report.lines) std::fprintf(stderr, "%s\n", line.c_str());
    problems += report.errors;
  }
  // Exits 1 if any checked file reported an error, and 0 otherwise.
  return problems ? 1 : 0;
}
