// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's preview in a real window: a character, tiles and a board as
// the game reads them, and a character folder drawn again after saves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "core/data/archive_writer.h"
#include "core/data/character_sheet.h"
#include "core/data/file_io.h"
#include "core/data/image_archive.h"
#include "ok.h"
#include "pack.h"
#include "preview.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::pack {
namespace {

const QString kData = GAME_DATA_DIR;

// Runs the event loop until `done` holds or `ms` have passed.
bool PollFor(int ms, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Pixels of the window's page of exactly this colour.
int PixelsOf(PreviewWindow& w, QRgb colour) {
  const QImage shot = w.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < shot.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = 0; x < shot.width(); ++x) n += (row[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

// Writes beside and renames over, as pack and most editors save.
void SaveByRename(const QString& path, const QByteArray& bytes) {
  const QString part = path + ".part";
  ASSERT_TRUE(Ok(WriteFile(part, AsBytes(bytes))));
  ASSERT_EQ(std::rename(LocalPath(part).c_str(), LocalPath(path).c_str()), 0);
}

QByteArray Portrait(QRgb colour) {
  QImage img(100, 135, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  img.save(&buffer, "PNG");
  return png;
}

// An unpacked default character, with the default tiles beside its folder.
struct Unpacked {
  QTemporaryDir tmp;
  QString dir = tmp.filePath("sapolu");
  Unpacked() {
    EXPECT_TRUE(Ok(Unpack(kData + "/sapolu.ycd", dir)));
    EXPECT_TRUE(QFile::copy(kData + "/haikei.ymd", tmp.filePath("haikei.ymd")));
  }
  QString File(const char* role) const {
    const QStringList found = QDir(dir).entryList({QString("*-%1.png").arg(role)});
    return found.isEmpty() ? QString() : QDir(dir).filePath(found.first());
  }
};

TEST(Preview, APictureSavedByRenameShowsWithinTwoSecondsEachTime) {
  Unpacked u;
  PreviewWindow w(u.dir);
  w.show();
  ASSERT_TRUE(PollFor(2000, [&] { return w.isVisible(); }));
  EXPECT_TRUE(w.Problems().isEmpty()) << w.Problems().join('\n').toStdString();
  EXPECT_TRUE(w.Marks().isEmpty()) << w.Marks().join('\n').toStdString();
  const QString gladness = u.File("gladness");
  ASSERT_FALSE(gladness.isEmpty());
  constexpr int kCell = 100 * 135;
  for (QRgb colour : {0x12AB34u, 0xAB1234u}) {
    SCOPED_TRACE(colour);
    ASSERT_LT(PixelsOf(w, colour), kCell / 2);
    SaveByRename(gladness, Portrait(colour));
    EXPECT_TRUE(PollFor(2000, [&] { return PixelsOf(w, colour) >= kCell; }));
  }
}

TEST(Preview, ABrokenManifestIsShownInPlaceOfThePicturesUntilItIsMended) {
  Unpacked u;
  const QString manifest = QDir(u.dir).filePath("manifest.json");
  const QByteArray good = ToQt(*ReadFile(manifest));
  SaveByRename(u.File("gladness"), Portrait(0x3456AB));
  PreviewWindow w(u.dir);
  w.show();
  ASSERT_GE(PixelsOf(w, 0x3456AB), 100 * 135);

  SaveByRename(manifest, good.left(good.size() / 2));
  ASSERT_TRUE(PollFor(2000, [&] { return !w.Problems().isEmpty(); }));
  EXPECT_TRUE(w.Problems().first().contains("manifest.json")) << w.Problems().first().toStdString();
  EXPECT_EQ(PixelsOf(w, 0x3456AB), 0);

  SaveByRename(manifest, good);
  ASSERT_TRUE(PollFor(2000, [&] { return w.Problems().isEmpty(); }));
  EXPECT_GE(PixelsOf(w, 0x3456AB), 100 * 135);

  // A half-written picture is a problem too, and mended the same way.
  const QByteArray png = Portrait(0x3456AB);
  SaveByRename(u.File("gladness"), png.left(png.size() / 2));
  ASSERT_TRUE(PollFor(2000, [&] { return !w.Problems().isEmpty(); }));
  SaveByRename(u.File("gladness"), png);
  ASSERT_TRUE(PollFor(2000, [&] { return w.Problems().isEmpty(); }));
}

TEST(Preview, RolesWithoutTheirPictureAreMarked) {
  // The default character with "cry" renamed and a run01 of the wrong size.
  const Bytes original = *ReadFile(kData + "/sapolu.ycd");
  const ArchiveReadResult archive = ReadImageArchive(original, ArchiveLayout::AnySize());
  ASSERT_TRUE(archive.ok());
  ArchiveSource src;
  src.name = archive.header.name;
  for (const ArchiveImage& img : archive.images) {
    ArchiveSourceImage out{img.name == "cry" ? "crying" : img.name, img.width, img.height, img.kind,
                           img.pixels};
    if (img.name == "run01") {
      out.width = 40;
      out.pixels.assign(40 * 60, 0xFF2040A0u);
    }
    src.images.push_back(std::move(out));
  }
  src.sheet = *EncodeCharacterSheet(*ReadCharacterSheet(original));
  QTemporaryDir tmp;
  const QString file = tmp.filePath("marked.ycd");
  ASSERT_TRUE(Ok(WriteFile(file, *WriteImageArchive(src))));
  PreviewWindow w(file);
  w.show();
  EXPECT_TRUE(w.Problems().isEmpty()) << w.Problems().join('\n').toStdString();
  EXPECT_EQ(w.Marks(), QStringList({"cry: missing", "run01: refused"}));
}

TEST(Preview, TilesABoardAndWhatIsNoDataAreShown) {
  struct Case {
    QString path;
    int minWidth;  // the page is at least this wide
  };
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("photos"));
  for (const auto& [path, minWidth] :
       {Case{kData + "/haikei.ymd", 6 * 80}, Case{kData + "/map.ybd", 100 * 80},
        Case{kData + "/kirande.ycd", 480}}) {
    SCOPED_TRACE(path.toStdString());
    PreviewWindow w(path);
    w.show();
    EXPECT_TRUE(w.Problems().isEmpty()) << w.Problems().join('\n').toStdString();
    EXPECT_TRUE(w.Marks().isEmpty());
    EXPECT_GE(w.widget()->width(), minWidth);
  }
  for (const QString& path : {tmp.filePath("photos"), tmp.filePath("nothing.ycd")}) {
    EXPECT_FALSE(PreviewTargetOf(path).problem.empty());
    PreviewWindow w(path);
    ASSERT_EQ(w.Problems().size(), 1);
  }
  EXPECT_NE(PreviewTargetOf(tmp.filePath("photos")).problem.find("not a source folder"),
            std::string::npos);
}

// A folder from `new` with four faults at once: a sheet that does not read,
// a portrait of the wrong size, a JPEG named .png and a missing sprite.
TEST(Preview, EveryProblemHasALineAndTheGoodPicturesAreStillDrawn) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("kaeru");
  ASSERT_TRUE(Ok(NewCharacter(dir, "")));
  ASSERT_TRUE(QFile::copy(kData + "/haikei.ymd", tmp.filePath("haikei.ymd")));
  SaveByRename(dir + "/gladness.png", Portrait(0x12AB34));
  {
    PreviewWindow fresh(dir);
    EXPECT_TRUE(fresh.Problems().isEmpty()) << fresh.Problems().join('\n').toStdString();
    EXPECT_TRUE(fresh.Marks().isEmpty());
    EXPECT_EQ(fresh.Summary(), "check: nothing to report");
  }
  const QByteArray sheet = ToQt(*ReadFile(dir + "/character.json"));
  QByteArray broken = sheet;
  broken.replace("\"spinStep\": 5", "\"spinStep\": 5,");
  SaveByRename(dir + "/character.json", broken);
  QImage big(200, 270, QImage::Format_RGB32);
  big.fill(0xFF808080);
  ASSERT_TRUE(big.save(dir + "/cry.png"));
  QImage anger(100, 135, QImage::Format_RGB32);
  anger.fill(0xFF808080);
  ASSERT_TRUE(anger.save(dir + "/sadness.png", "JPEG"));
  ASSERT_TRUE(QFile::remove(dir + "/run01.png"));

  PreviewWindow w(dir);
  w.show();
  const QStringList problems = w.Problems();
  ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
  for (const QString& p : problems) EXPECT_FALSE(p.contains('\n')) << p.toStdString();
  EXPECT_TRUE(
      problems.join('\n').contains("cry.png: is 200 x 270 pixels; a portrait is 100 x 135"));
  EXPECT_EQ(w.Marks(), QStringList({"cry: refused", "run01: missing", "sadness: refused"}));
  EXPECT_GE(PixelsOf(w, 0x12AB34), 100 * 135);
  EXPECT_TRUE(w.Summary().startsWith("check: 4 problems")) << w.Summary().toStdString();
  // Nothing is cut: the page is as wide as its longest line needs, or the
  // line is wrapped to the window.
  EXPECT_LE(w.widget()->width(), 1000);

  SaveByRename(dir + "/character.json", sheet);
  ASSERT_TRUE(PollFor(2000, [&] { return w.Problems().size() == 3; }));
  EXPECT_TRUE(w.Summary().startsWith("check: 3 problems")) << w.Summary().toStdString();
}

}  // namespace
}  // namespace marupeko::pack

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
