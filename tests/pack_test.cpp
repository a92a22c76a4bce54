// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "core/data/archive_writer.h"
#include "core/data/board_map.h"
#include "core/data/character_file.h"
#include "core/data/file_io.h"
#include "core/data/roles.h"
#include "ok.h"
#include "pack.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::pack {
namespace {

void Save(const QString& path, ByteView bytes) {
  ASSERT_TRUE(Ok(WriteWholeFile(LocalPath(path), bytes)));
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
  src.sheet = *EncodeCharacterSheet(sheet);
  return src;
}

void ExpectSameArchive(const QString& a, const QString& b) {
  const auto ra = ReadImageArchive(ReadWholeFile(LocalPath(a)).bytes, ArchiveLayout::AnySize());
  const auto rb = ReadImageArchive(ReadWholeFile(LocalPath(b)).bytes, ArchiveLayout::AnySize());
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
  Save(original, *WriteImageArchive(Character()));
  ASSERT_TRUE(Ok(Unpack(original, tmp.filePath("u"))));
  EXPECT_TRUE(QFile::exists(tmp.filePath("u/000-wait01.png")));
  EXPECT_TRUE(QFile::exists(tmp.filePath("u/015-ordinary.png")));
  ASSERT_TRUE(Ok(Pack(tmp.filePath("u"), again)));
  ExpectSameArchive(original, again);
  const auto a = ParseCharacter(ReadWholeFile(LocalPath(original)).bytes);
  const auto b = ParseCharacter(ReadWholeFile(LocalPath(again)).bytes);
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
  Save(tmp.filePath("m.ybd"), *WriteBoardMap(squares));
  ASSERT_TRUE(Ok(Unpack(tmp.filePath("m.ybd"), tmp.filePath("u"))));
  ASSERT_TRUE(Ok(Pack(tmp.filePath("u"), tmp.filePath("again.ybd"))));
  EXPECT_EQ(ReadWholeFile(LocalPath(tmp.filePath("m.ybd"))).bytes,
            ReadWholeFile(LocalPath(tmp.filePath("again.ybd"))).bytes);
}

TEST(Pack, APlainCharacterFolderPacksNotesOpaqueWhiteAndNamesAMissingPicture) {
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
  ASSERT_TRUE(
      Ok(WriteFile(dir.filePath("character.json"), AsBytes(QJsonDocument(sheet).toJson()))));

  const CheckReport folder = Check(tmp.path());
  EXPECT_EQ(folder.errors, 0);
  ASSERT_EQ(folder.lines.size(), 10u);  // one note per sprite with opaque white
  EXPECT_NE(folder.lines[0].find("opaque pure-white"), std::string::npos);

  ASSERT_TRUE(Ok(Pack(tmp.path(), tmp.filePath("s.ycd"))));
  const auto load = ParseCharacter(ReadWholeFile(LocalPath(tmp.filePath("s.ycd"))).bytes);
  ASSERT_TRUE(Ok(load));
  EXPECT_EQ(load.archive.header.name, "しかく");
  const auto& wait01 = load.archive.images[0].pixels;
  EXPECT_EQ(wait01[0], 0xFFFFFFFFu);  // transparent became white
  EXPECT_EQ(wait01[10 * 50 + 10], 0xFF112233u);

  QFile::remove(dir.filePath("run02.png"));
  const Result<> packed = Pack(tmp.path(), tmp.filePath("t.ycd"));
  EXPECT_FALSE(packed.ok());
  EXPECT_NE(packed.problem.find("run02.png"), std::string::npos) << packed.problem;
}

TEST(Pack, CheckNamesTheImageOrValueAtFault) {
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
         s.sheet = *EncodeCharacterSheet(sh);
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
    Save(file, *WriteImageArchive(src));
    const CheckReport r = Check(file);
    EXPECT_GT(r.errors, 0);
    bool found = false;
    for (const auto& line : r.lines) found |= line.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << (r.lines.empty() ? "" : r.lines[0]);
  }
  Save(tmp.filePath("short.ymd"), ByteView(*WriteImageArchive(Character())).first(20));
  EXPECT_EQ(Check(tmp.filePath("short.ymd")).errors, 1);
}

// The first line that holds `what`, or "" when none does.
std::string LineWith(const std::vector<std::string>& lines, const std::string& what) {
  for (const auto& line : lines)
    if (line.find(what) != std::string::npos) return line;
  return {};
}

// A board folder: start squares, normal squares, a goal and six after it;
// `change` edits board.tsv's lines before it is written.
void WriteBoardFolder(const QString& dir, const std::function<void(QStringList&)>& change) {
  QStringList lines = {"start2\t0\t", "start1\t0\t"};
  for (int i = 2; i < 12; ++i) lines << "normal\t0\tmasu";
  lines << "goal1\t0\tgoal";
  for (int i = 0; i < 6; ++i) lines << "goal2\t0\t";
  change(lines);
  ASSERT_TRUE(QDir().mkpath(dir));
  ASSERT_TRUE(Ok(WriteFile(dir + "/board.tsv", AsBytes((lines.join('\n') + '\n').toUtf8()))));
}

// Edits the sheet of an unpacked character's manifest.json.
void EditSheet(const QString& dir, const std::function<void(QJsonObject&)>& change) {
  const QString path = dir + "/manifest.json";
  QJsonObject manifest = QJsonDocument::fromJson(ToQt(*ReadFile(path))).object();
  QJsonObject sheet = manifest["sheet"].toObject();
  change(sheet);
  manifest["sheet"] = sheet;
  ASSERT_TRUE(Ok(WriteFile(path, AsBytes(QJsonDocument(manifest).toJson()))));
}

TEST(Pack, WhatTheGameWouldRefuseIsNotWrittenAndTheOldFileIsKept) {
  QTemporaryDir tmp;
  const QString original = tmp.filePath("c.ycd");
  Save(original, *WriteImageArchive(Character()));
  struct Case {
    const char* what;
    bool board;
    std::function<void(const QString& dir)> change;
    std::vector<const char*> problems;  // a word of each line that stops the write
  };
  const Case cases[] = {
      {"spinStep 0 and arrowRow 5",
       false,
       [](const QString& d) {
         EditSheet(d, [](QJsonObject& s) {
           s["spinStep"] = 0;
           s["arrowRow"] = 5;
         });
       },
       {"spinStep is 0", "arrowRow is 5"}},
      {"spinStep 31",
       false,
       [](const QString& d) { EditSheet(d, [](QJsonObject& s) { s["spinStep"] = 31; }); },
       {"spinStep is 31"}},
      {"spinInterval -1",
       false,
       [](const QString& d) { EditSheet(d, [](QJsonObject& s) { s["spinInterval"] = -1; }); },
       {"spinInterval is -1"}},
      {"a portrait without its role name",
       false,
       [](const QString& d) {
         QByteArray text = ToQt(*ReadFile(d + "/manifest.json"));
         text.replace("\"name\": \"cry\"", "\"name\": \"crying\"");
         ASSERT_TRUE(Ok(WriteFile(d + "/manifest.json", AsBytes(text))));
       },
       {"image \"cry\": is missing", "\"crying\": has no role name"}},
      {"a board without a goal",
       true,
       [](const QString& d) { WriteBoardFolder(d, [](QStringList& l) { l[12] = "normal\t0\t"; }); },
       {"no \"goal1\" square"}},
      {"a back square of 0",
       true,
       [](const QString& d) {
         WriteBoardFolder(d, [](QStringList& l) { l[5] = "modoru\t0\tback"; });
       },
       {"back square 5 has the value 0"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dir = tmp.filePath(QString("case%1").arg(++n));
    const QString target = tmp.filePath(QString("case%1").arg(n) + (c.board ? ".ybd" : ".ycd"));
    if (!c.board) {
      ASSERT_TRUE(Ok(Unpack(original, dir)));
    }
    c.change(dir);
    const Bytes before = {'o', 'l', 'd'};
    Save(target, before);
    CheckReport report;
    const Result<> packed = Pack(dir, target, &report);
    EXPECT_FALSE(packed.ok());
    EXPECT_NE(packed.problem.find("not written"), std::string::npos) << packed.problem;
    EXPECT_EQ(ReadWholeFile(LocalPath(target)).bytes, before);
    EXPECT_EQ(report.errors, int(c.problems.size()));
    for (const char* word : c.problems) EXPECT_NE(LineWith(report.lines, word), "") << word;
    // The same lines as check on the folder.
    EXPECT_EQ(report.lines, Check(dir, c.board ? FileType::Board : FileType::Character).lines);
    // Without a report the problem itself lists them.
    EXPECT_NE(Pack(dir, target).problem.find(c.problems[0]), std::string::npos);
  }

  // Notes are printed and do not stop it: a stamina square of 0 is written.
  WriteBoardFolder(tmp.filePath("zero"), [](QStringList& l) { l[4] = "HPup\t0\tnothing"; });
  CheckReport report;
  ASSERT_TRUE(Ok(Pack(tmp.filePath("zero"), tmp.filePath("zero.ybd"), &report)));
  EXPECT_EQ(report.errors, 0);
  EXPECT_NE(LineWith(report.lines, "note: stamina square 4 has the value 0"), "");
  EXPECT_TRUE(ParseBoard(ReadWholeFile(LocalPath(tmp.filePath("zero.ybd"))).bytes).ok());
}

TEST(Pack, CheckRefusesOverlappingRegions) {
  // Two plain tiles: one palette block, then the codes. An image count grown
  // past the palette block makes the table run into the codes, and the
  // palette block, which starts after the table, too. The extra entries are
  // of no kind the game decodes, so it reads the file, and draws garbage.
  ArchiveSource src;
  src.name = "tiles";
  for (const char* n : {"modoru", "HPup"})
    src.images.push_back({n, 80, 150, 0, std::vector<std::uint32_t>(80 * 150, 0x336699)});
  Bytes b = *WriteImageArchive(src);
  QTemporaryDir tmp;
  const ArchiveReadResult read = ReadImageArchive(b, ArchiveLayout::Tiles());
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.paletteEnd, std::size_t(read.codeStart));  // the writer leaves no gap
  const std::size_t codeStart = std::size_t(read.codeStart);
  const std::size_t grownCount = (codeStart - kTableOffset) / kEntryBytes + 1;
  b.resize(std::max(b.size(), kTableOffset + kEntryBytes * grownCount + 200));
  for (std::size_t i = read.images.size(); i < grownCount; ++i)
    b[kTableOffset + kEntryBytes * i + 38] = 9;
  b[54] = std::uint8_t(grownCount);
  const ArchiveReadResult asTheGameReads = ReadImageArchive(b, ArchiveLayout::Tiles());
  EXPECT_EQ(asTheGameReads.fault, Fault::RegionsOverlap) << asTheGameReads.problem;
  Save(tmp.filePath("grown.ymd"), b);
  const CheckReport r = Check(tmp.filePath("grown.ymd"));
  EXPECT_GT(r.errors, 0);
  EXPECT_NE(LineWith(r.lines, "the image table (bytes 58 to"), "") << r.lines.back();
  EXPECT_NE(LineWith(r.lines, ") and the pixel codes (bytes " + std::to_string(codeStart)), "")
      << r.lines.back();

  // Grown by one only: the shifted palette blocks leave bytes read by nothing.
  Bytes byOne = *WriteImageArchive(Character());
  byOne[54] = std::uint8_t(byOne[54] + 1);
  byOne[kTableOffset + kEntryBytes * 16 + 38] = 9;
  Save(tmp.filePath("byone.ycd"), byOne);
  const CheckReport grownByOne = Check(tmp.filePath("byone.ycd"));
  EXPECT_GT(grownByOne.errors, 0);
  EXPECT_NE(LineWith(grownByOne.lines, "are read by nothing: the regions do not add up"), "");
}

// A default character whose image count is raised from 15 to 150, the rest
// of the file unchanged: the table swallows palette blocks, and the one block
// the images then read leaves the others unread before the codes. (The
// format lets the codes lie anywhere after the palette blocks, so only check
// can tell.)
TEST(Pack, ADefaultCharacterWithAGrownImageCountIsRefusedByCheck) {
  Bytes b = ReadWholeFile(GAME_DATA_DIR "/sapolu.ycd").bytes;
  ASSERT_EQ(b[54], 15);
  b[54] = 150;
  QTemporaryDir tmp;
  Save(tmp.filePath("grown.ycd"), b);
  const CheckReport r = Check(tmp.filePath("grown.ycd"));
  EXPECT_GT(r.errors, 0);
  EXPECT_NE(LineWith(r.lines, ", before the pixel codes, are read by nothing"), "")
      << r.lines.front();
}

TEST(Pack, WhatIsNotARegularFileIsRefusedByNameAndNothingWaits) {
  QTemporaryDir tmp;
  const QString fifo = tmp.filePath("pipe.ycd");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const CheckReport r = Check(fifo);
  EXPECT_EQ(r.errors, 1);
  EXPECT_NE(LineWith(r.lines, LocalPath(fifo) + ": not a regular file"), "");
  const Result<> unpacked = Unpack(fifo, tmp.filePath("out"));
  EXPECT_FALSE(unpacked.ok());
  EXPECT_NE(unpacked.problem.find("not a regular file"), std::string::npos) << unpacked.problem;
  EXPECT_FALSE(QDir(tmp.filePath("out")).exists());
  const Result<> drawn = ContactSheet(fifo, tmp.filePath("s.png"));
  EXPECT_FALSE(drawn.ok());
  EXPECT_NE(drawn.problem.find("not a regular file"), std::string::npos) << drawn.problem;

  // A named pipe in a source folder, where a manifest or a picture should be.
  ASSERT_TRUE(
      Ok(Unpack(LocalPath(QString(GAME_DATA_DIR "/sapolu.ycd")).c_str(), tmp.filePath("src"))));
  for (const char* name : {"manifest.json", "000-wait01.png"}) {
    SCOPED_TRACE(name);
    const QString path = tmp.filePath(QString("src/") + name);
    const QString kept = path + ".kept";
    ASSERT_TRUE(QFile::rename(path, kept));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_NE(LineWith(Check(tmp.filePath("src"), FileType::Character).lines, "not a regular file"),
              "");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(kept, path));
  }
}

TEST(Pack, AFolderOfNoSourcesAnOversizedManifestAndAMissingSheetAreNamed) {
  QTemporaryDir tmp;
  // A folder that holds no sources.
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("photos")));
  CheckReport r = Check(tmp.filePath("photos"));
  EXPECT_EQ(r.errors, 1);
  EXPECT_NE(LineWith(r.lines, "not a source folder"), "");

  // A manifest over the size cap is too large, not "not a JSON object".
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("big")));
  Save(tmp.filePath("big/manifest.json"), Bytes((1 << 20) + 1, ' '));
  r = Check(tmp.filePath("big"));
  EXPECT_NE(LineWith(r.lines, "larger than 1048576 bytes"), "") << r.lines[0];
  EXPECT_EQ(LineWith(r.lines, "JSON"), "");

  // A character whose sheet cannot be read leaves no folder behind.
  ArchiveSource src = Character();
  src.sheet.clear();
  Save(tmp.filePath("nosheet.ycd"), *WriteImageArchive(src));
  const Result<> unpacked = Unpack(tmp.filePath("nosheet.ycd"), tmp.filePath("nosheet"));
  EXPECT_FALSE(unpacked.ok());
  EXPECT_NE(unpacked.problem.find("nothing was written"), std::string::npos) << unpacked.problem;
  EXPECT_FALSE(QDir(tmp.filePath("nosheet")).exists());
}

// Sizes come from the pictures' headers: every picture that is not the size
// of its list is named, before one is decoded.
TEST(Pack, PicturesOfTheWrongSizeAreRefusedBeforeTheyAreDecoded) {
  QTemporaryDir tmp;
  QDir dir(tmp.path());
  {
    QImage big(4000, 4000, QImage::Format_RGB32);
    big.fill(0xFF336699);
    ASSERT_TRUE(big.save(dir.filePath("000-big.png")));
  }
  QJsonArray images;
  for (int i = 0; i < 10; ++i) {
    const QString file = QString("%1-big.png").arg(i, 3, 10, QChar('0'));
    if (i > 0) {
      ASSERT_TRUE(QFile::copy(dir.filePath("000-big.png"), dir.filePath(file)));
    }
    images.append(QJsonObject{{"name", kSpriteNames[std::size_t(i)]}, {"kind", 0}, {"file", file}});
  }
  const QJsonObject sheet{{"stamina", 30},      {"stepSound", 1}, {"arrowRow", 0},
                          {"spinInterval", 50}, {"spinStep", 5},  {"lines", QJsonArray{}}};
  Save(dir.filePath("manifest.json"),
       AsBytes(QJsonDocument(QJsonObject{{"format", "ycd"}, {"images", images}, {"sheet", sheet}})
                   .toJson()));
  const Result<> packed = Pack(tmp.path(), tmp.filePath("big.ycd"));
  EXPECT_FALSE(packed.ok());
  EXPECT_NE(packed.problem.find("009-big.png: is 4000 x 4000 pixels; a sprite is 50 x 60"),
            std::string::npos)
      << packed.problem;
  EXPECT_FALSE(QFile::exists(tmp.filePath("big.ycd")));
  const CheckReport r = Check(tmp.path());
  EXPECT_EQ(r.errors, 10);
  EXPECT_NE(LineWith(r.lines, "000-big.png: is 4000 x 4000 pixels"), "");

  // A plain tile folder: a tile of another size, and a file that is no picture.
  QTemporaryDir tiles;
  for (const char* n : kTileNames) {
    QImage tile(80, 150, QImage::Format_RGB32);
    tile.fill(0xFF808080);
    ASSERT_TRUE(tile.save(QDir(tiles.path()).filePath(QString(n) + ".png")));
  }
  ASSERT_EQ(Check(tiles.path(), FileType::Tiles).errors, 0);
  QImage narrow(79, 150, QImage::Format_RGB32);
  narrow.fill(0xFF808080);
  ASSERT_TRUE(narrow.save(QDir(tiles.path()).filePath(QString(kTileNames[1]) + ".png")));
  Save(QDir(tiles.path()).filePath(QString(kTileNames[2]) + ".png"), Bytes{1, 2, 3});
  const CheckReport t = Check(tiles.path(), FileType::Tiles);
  EXPECT_EQ(t.errors, 2);
  EXPECT_NE(LineWith(t.lines,
                     std::string(kTileNames[1]) + ".png: is 79 x 150 pixels; a tile is 80 x 150"),
            "");
  EXPECT_NE(
      LineWith(t.lines, std::string(kTileNames[2]) + ".png: missing or not a readable picture"),
      "");
}

// The names of a folder's entries, sorted, with each file's bytes.
std::map<QString, Bytes> Contents(const QString& path) {
  std::map<QString, Bytes> contents;
  for (const QString& name :
       QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    contents[name] = ReadWholeFile(LocalPath(QDir(path).filePath(name))).bytes;
  return contents;
}

TEST(Pack, UnpackReplacesAFolderOnlyWhenTheNewOneIsComplete) {
  QTemporaryDir tmp;
  const QString u = tmp.filePath("u");
  ASSERT_TRUE(Ok(Unpack(GAME_DATA_DIR "/sapolu.ycd", u)));
  const auto sapolu = Contents(u);
  ASSERT_EQ(sapolu.size(), 16u);

  // A write that fails midway, as on a full disk: the old folder stays as it
  // was, the message says what failed, and nothing is left beside it.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    const Result<> unpacked = Unpack(GAME_DATA_DIR "/kirande.ycd", u);
    const std::string said = unpacked.ok() ? "done" : unpacked.problem;
    (void)!write(pipeEnds[1], said.data(), said.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, std::size_t(n));
  close(pipeEnds[0]);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  EXPECT_NE(said.find(LocalPath(u) + "/"), std::string::npos) << said;
  EXPECT_NE(said.find(": File too large; " + LocalPath(u) + " was left as it was"),
            std::string::npos)
      << said;
  EXPECT_EQ(Contents(u), sapolu);
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"u"});

  // A complete unpack takes the old folder's place whole: no picture of the
  // old character stays beside the new manifest.
  ASSERT_TRUE(Ok(Unpack(GAME_DATA_DIR "/haikei.ymd", u)));
  const auto tiles = Contents(u);
  EXPECT_EQ(tiles.size(), std::size_t(kTileNames.size()) + 1);
  EXPECT_EQ(tiles.count("015-ordinary.png"), 0u);
  EXPECT_EQ(Check(u, FileType::Tiles).errors, 0);

  // A folder that holds what unpack does not write is not replaced.
  Save(QDir(u).filePath("notes.txt"), Bytes{'x'});
  const Result<> refused = Unpack(GAME_DATA_DIR "/sapolu.ycd", u);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.problem.find("holds \"notes.txt\", which unpack does not write"),
            std::string::npos)
      << refused.problem;
  EXPECT_EQ(Contents(u).size(), tiles.size() + 1);
}

TEST(Pack, ContactSheetStaysInBoundedSpace) {
  // One 2048 x 1 image, then 149 of 1 x 2048 of alternating kinds: once a row
  // for each change of kind, gigabytes of sheet.
  ArchiveSource src;
  src.name = "tall";
  src.images.push_back({"wide", 2048, 1, 0, Pattern(2048, 1, 1)});
  for (int i = 0; i < 149; ++i)
    src.images.push_back({"tall", 1, 2048, i % 2, Pattern(1, 2048, std::uint32_t(i))});
  const Result<Bytes> w = WriteImageArchive(src);
  ASSERT_TRUE(Ok(w));
  QTemporaryDir tmp;
  Save(tmp.filePath("tall.ymd"), *w);
  const Result<> drawn = ContactSheet(tmp.filePath("tall.ymd"), tmp.filePath("tall.png"));
  EXPECT_FALSE(drawn.ok());
  EXPECT_NE(drawn.problem.find("the contact sheet would be 2068 x "), std::string::npos)
      << drawn.problem;
  EXPECT_NE(drawn.problem.find(std::to_string(kMaxSheetPixels)), std::string::npos)
      << drawn.problem;
}

TEST(Pack, ImageNamesFromAFileCannotLeaveTheFolder) {
  EXPECT_EQ(SafeFilePart("../../etc/passwd"), "______etc_passwd");
  EXPECT_EQ(SafeFilePart("ふつう-01"), "ふつう-01");
  EXPECT_EQ(SafeFilePart(""), "_");
}

}  // namespace
}  // namespace marupeko::pack
