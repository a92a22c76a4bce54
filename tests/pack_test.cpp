#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "data/archive_writer.h"
#include "data/board_map.h"
#include "data/character_file.h"
#include "data/file_io.h"
#include "data/roles.h"
#include "pack.h"

namespace marupeko::pack {
namespace {

std::string P(const QString& s) {
  return QFile::encodeName(s).toStdString();
}

void Save(const QString& path, ByteView bytes) {
  std::string error;
  ASSERT_TRUE(WriteWholeFile(P(path), bytes, &error)) << error;
}

std::vector<std::uint32_t> Pattern(int w, int h, std::uint32_t seed) {
  std::vector<std::uint32_t> px;
  for (int i = 0; i < w * h; ++i)
    px.push_back(i % 5 == 0 ? 0xFFFFFF : (std::uint32_t(i) * 2654435761u ^ seed) >> 8);
  return px;
}

ArchiveSource Character() {
  ArchiveSource src;
  src.name = "くろまる";
  for (const char* n : kSpriteNames) src.images.push_back({n, 50, 60, 0, Pattern(50, 60, 1)});
  src.images.push_back({"notes", 3, 4, 7, {}});
  for (const char* n : kExpressionNames)
    src.images.push_back({n, 100, 135, 1, Pattern(100, 135, 2)});
  CharacterSheet sheet;
  sheet.stamina = 30;
  sheet.stepSound = 1;
  sheet.arrowRow = 2;
  sheet.spinInterval = 40;
  sheet.spinStep = 10;
  sheet.lines = {"一", "二", "三", "四", "五"};
  src.sheet = EncodeCharacterSheet(sheet).bytes;
  return src;
}

void ExpectSameArchive(const QString& a, const QString& b) {
  const auto ra = ReadImageArchive(ReadWholeFile(P(a)).bytes, ArchiveLayout::AnySize());
  const auto rb = ReadImageArchive(ReadWholeFile(P(b)).bytes, ArchiveLayout::AnySize());
  ASSERT_TRUE(ra.ok() && rb.ok());
  EXPECT_EQ(ra.header.name, rb.header.name);
  ASSERT_EQ(ra.images.size(), rb.images.size());
  for (std::size_t i = 0; i < ra.images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ra.images[i].name, rb.images[i].name);
    EXPECT_EQ(ra.images[i].kind, rb.images[i].kind);
    EXPECT_EQ(ra.images[i].width, rb.images[i].width);
    EXPECT_EQ(ra.images[i].pixels, rb.images[i].pixels);
  }
}

TEST(Pack, UnpackThenPackGivesTheSameCharacter) {
  QTemporaryDir tmp;
  const QString original = tmp.filePath("c.ycd"), again = tmp.filePath("again.ycd");
  Save(original, WriteImageArchive(Character()).bytes);
  QString error;
  ASSERT_TRUE(Unpack(original, tmp.filePath("u"), &error)) << error.toStdString();
  EXPECT_TRUE(QFile::exists(tmp.filePath("u/000-wait01.png")));
  EXPECT_TRUE(QFile::exists(tmp.filePath("u/015-ordinary.png")));
  ASSERT_TRUE(Pack(tmp.filePath("u"), again, &error)) << error.toStdString();
  ExpectSameArchive(original, again);
  const auto a = ParseCharacter(ReadWholeFile(P(original)).bytes);
  const auto b = ParseCharacter(ReadWholeFile(P(again)).bytes);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.sheet.lines, b.sheet.lines);
  EXPECT_EQ(a.sheet.spinStep, b.sheet.spinStep);
  EXPECT_EQ(a.sheet.arrowRow, b.sheet.arrowRow);
  EXPECT_EQ(Check(again).errors, 0);
}

TEST(Pack, UnpackThenPackGivesTheSameBoard) {
  QTemporaryDir tmp;
  std::vector<Square> squares;
  for (int i = 0; i < 20; ++i) {
    Square s;
    s.kindName = i == 12 ? "goal1" : i % 3 ? "normal" : "HPup";
    s.value = i * 7 - 20;
    s.text = i == 4 ? "タブ\tと改行\nと\\バックスラッシュ" : "マス" + std::to_string(i);
    squares.push_back(s);
  }
  Save(tmp.filePath("m.ybd"), WriteBoardMap(squares).bytes);
  QString error;
  ASSERT_TRUE(Unpack(tmp.filePath("m.ybd"), tmp.filePath("u"), &error));
  ASSERT_TRUE(Pack(tmp.filePath("u"), tmp.filePath("again.ybd"), &error)) << error.toStdString();
  EXPECT_EQ(ReadWholeFile(P(tmp.filePath("m.ybd"))).bytes,
            ReadWholeFile(P(tmp.filePath("again.ybd"))).bytes);
}

TEST(Pack, PlainCharacterFolderAndItsChecks) {
  QTemporaryDir tmp;
  QDir dir(tmp.path());
  for (const char* n : kSpriteNames) {
    QImage img(50, 60, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(10, 10, 0xFF112233);
    img.setPixel(11, 10, 0xFFFFFFFF);  // opaque white: will turn transparent
    ASSERT_TRUE(img.save(dir.filePath(QString(n) + ".png")));
  }
  for (const char* n : kExpressionNames) {
    QImage img(100, 135, QImage::Format_RGB32);
    img.fill(0xFF445566);
    ASSERT_TRUE(img.save(dir.filePath(QString(n) + ".png")));
  }
  QJsonObject sheet{{"name", "しかく"},
                    {"stamina", 50},
                    {"stepSound", 2},
                    {"arrowRow", 0},
                    {"spinInterval", 50},
                    {"spinStep", 5},
                    {"lines", QJsonArray({"a", "b", "c", "d", "e"})}};
  QFile json(dir.filePath("character.json"));
  ASSERT_TRUE(json.open(QIODevice::WriteOnly));
  json.write(QJsonDocument(sheet).toJson());
  json.close();

  const CheckReport folder = Check(tmp.path());
  EXPECT_EQ(folder.errors, 0);
  ASSERT_EQ(folder.lines.size(), 10u);  // one note per sprite with opaque white
  EXPECT_NE(folder.lines[0].find("opaque pure-white"), std::string::npos);

  QString error;
  ASSERT_TRUE(Pack(tmp.path(), tmp.filePath("s.ycd"), &error)) << error.toStdString();
  const auto load = ParseCharacter(ReadWholeFile(P(tmp.filePath("s.ycd"))).bytes);
  ASSERT_TRUE(load.ok()) << load.problem;
  EXPECT_EQ(load.archive.header.name, "しかく");
  const auto& wait01 = load.archive.images[0].pixels;
  EXPECT_EQ(wait01[0], 0xFFFFFFFFu);  // transparent became white
  EXPECT_EQ(wait01[10 * 50 + 10], 0xFF112233u);

  QFile::remove(dir.filePath("run02.png"));
  EXPECT_FALSE(Pack(tmp.path(), tmp.filePath("t.ycd"), &error));
  EXPECT_TRUE(error.contains("run02.png"));
}

TEST(Pack, CheckNamesEachProblem) {
  struct Case {
    const char* what;
    std::function<void(ArchiveSource&)> change;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"missing role image", [](auto& s) { s.images.erase(s.images.begin() + 2); },
       "image \"walk01\": is missing"},
      {"wrong size",
       [](auto& s) {
         s.images[0] = {"wait01", 40, 60, 0, Pattern(40, 60, 3)};
       },
       "it must be 50 x 60"},
      {"sprite stored as a portrait", [](auto& s) { s.images[1].kind = 1; }, "must be of kind 0"},
      {"spin interval 0",
       [](auto& s) {
         CharacterSheet sh;
         sh.spinInterval = 0;
         sh.spinStep = 5;
         sh.lines = {"a", "b", "c", "d", "e"};
         s.sheet = EncodeCharacterSheet(sh).bytes;
       },
       "spinInterval is 0"},
      {"no sheet", [](auto& s) { s.sheet.clear(); }, "lies outside the file"},
  };
  QTemporaryDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveSource src = Character();
    c.change(src);
    const QString file = tmp.filePath("bad.ycd");
    Save(file, WriteImageArchive(src).bytes);
    const CheckReport r = Check(file);
    EXPECT_GT(r.errors, 0);
    bool found = false;
    for (const auto& line : r.lines) found |= line.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << (r.lines.empty() ? "" : r.lines[0]);
  }
  Save(tmp.filePath("short.ymd"), ByteView(WriteImageArchive(Character()).bytes).first(20));
  EXPECT_EQ(Check(tmp.filePath("short.ymd")).errors, 1);
}

TEST(Pack, ImageNamesFromAFileCannotLeaveTheFolder) {
  EXPECT_EQ(SafeFilePart("../../etc/passwd"), "______etc_passwd");
  EXPECT_EQ(SafeFilePart("ふつう-01"), "ふつう-01");
  EXPECT_EQ(SafeFilePart(""), "_");
}

}  // namespace
}  // namespace marupeko::pack
