// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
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
#include "core/data/replay_file.h"
#include "core/data/roles.h"
#include "core/platform/random.h"
#include "ok.h"
#include "pack.h"
#include "shell/qt_data/qt_data.h"

namespace marupeko::pack {
namespace {

// Writes the bytes to a path given as a QString and fails the calling test through ASSERT_TRUE
// when the write does not succeed. An ASSERT inside a void helper only returns from Save, so the
// caller carries on after a failed write.
void Save(const QString& path, ByteView bytes) {
  ASSERT_TRUE(Ok(WriteWholeFile(LocalPath(path), bytes)));
}

// Builds w*h 24-bit pixels in row order. Every index divisible by 5 is 0xFFFFFF. Each other pixel
// is the index times a constant, XORed with seed and shifted right by 8, so different seeds give
// different pictures. A 50 x 60 sprite gets 3000 pixels, and 600 of them are 0xFFFFFF.
std::vector<std::uint32_t> Pattern(int w, int h, std::uint32_t seed) {
  std::vector<std::uint32_t> px;
  for (int i = 0; i < w * h; ++i)
    px.push_back(i % 5 == 0 ? 0xFFFFFF : (std::uint32_t(i) * 2654435761u ^ seed) >> 8);
  return px;
}

// Source archive of a valid character. It holds every sprite role at 50 x 60 of kind 0, one
// pixel-less image of kind 7, every expression at 100 x 135 of kind 1, and an encoded sheet. Its
// non-ASCII name must come back unchanged from each round trip below.
ArchiveSource Character() {
  ArchiveSource src;
  src.name = "くろまる";
  for (const char* n : kSpriteNames) src.images.push_back({n, 50, 60, 0, Pattern(50, 60, 1)});
  // This image carries no pixels, yet Unpack then Pack must return it with the same name, kind and
  // width, because ExpectSameArchive compares every image.
  src.images.push_back({"notes", 3, 4, 7, {}});
  for (const char* n : kExpressionNames)
    src.images.push_back({n, 100, 135, 1, Pattern(100, 135, 2)});
  CharacterSheet sheet;
  sheet.stamina = 30;
  sheet.stepSound = 1;
  sheet.arrowRow = 2;
  sheet.spinInterval = 40;
  sheet.spinStep = 10;
  // Five lines. The JSON cases below refuse eight, since a character holds at most seven.
  sheet.lines = {"一", "二", "三", "四", "五"};
  // The encoded result is dereferenced, so these values must be ones the encoder accepts.
  src.sheet = *EncodeCharacterSheet(sheet);
  return src;
}

// Reads both files with the same AnySize layout and compares the header names. It then compares
// each image's name, kind, width and pixels, in order. The counts are asserted equal first, so the
// loop cannot index past the shorter list.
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

// Round trip through a folder. Unpacked pictures are named by a three-digit index and the role,
// from 000-wait01.png up to 015-ordinary.png. The repacked file must hold the same images and
// sheet, and pass Check with no error.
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
  // The sheet is parsed from both files and compared field by field, beside the image-level
  // comparison above.
  EXPECT_EQ(a.sheet.lines, b.sheet.lines);
  EXPECT_EQ(a.sheet.spinStep, b.sheet.spinStep);
  EXPECT_EQ(a.sheet.arrowRow, b.sheet.arrowRow);
  EXPECT_EQ(Check(again).errors, 0);
}

// A board's round trip must be exact: Unpack writes a folder, and Pack rebuilds the .ybd byte for
// byte.
TEST(Pack, UnpackThenPackGivesTheSameBoard) {
  QTemporaryDir tmp;
  std::vector<Square> squares;
  for (int i = 0; i < 20; ++i) {
    Square s;
    // Square 12 is the goal. Squares whose index is a multiple of 3 are "HPup" (0, 3, 6, 9, 15,
    // 18), and the rest are normal.
    s.kindName = i == 12 ? "goal1" : i % 3 ? "normal" : "HPup";
    // Values run from -20 at square 0 up to 113 at square 19, so negative values also cross the
    // round trip.
    s.value = i * 7 - 20;
    // Square 4's text holds a tab, a newline and a backslash. These are the characters that
    // separate fields and lines in the tab-separated board file, so they must be escaped and
    // restored exactly.
    s.text = i == 4 ? "タブ\tと改行\nと\\バックスラッシュ" : "マス" + std::to_string(i);
    squares.push_back(s);
  }
  Save(tmp.filePath("m.ybd"), *WriteBoardMap(squares));
  ASSERT_TRUE(Ok(Unpack(tmp.filePath("m.ybd"), tmp.filePath("u"))));
  ASSERT_TRUE(Ok(Pack(tmp.filePath("u"), tmp.filePath("again.ybd"))));
  EXPECT_EQ(ReadWholeFile(LocalPath(tmp.filePath("m.ybd"))).bytes,
            ReadWholeFile(LocalPath(tmp.filePath("again.ybd"))).bytes);
}

// The folder holds bare PNGs named by role plus a character.json, as a maker writes it, rather
// than an unpacked manifest.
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
  // The "name" here becomes the archive's header name, which is checked after Pack.
  QJsonObject sheet{{"name", "しかく"},
                    {"stamina", 50},
                    {"stepSound", 2},
                    {"arrowRow", 0},
                    {"spinInterval", 50},
                    {"spinStep", 5},
                    {"lines", QJsonArray({"a", "b", "c", "d", "e"})}};
  ASSERT_TRUE(
      Ok(WriteFile(dir.filePath("character.json"), AsBytes(QJsonDocument(sheet).toJson()))));

  // Check on the folder reports only notes here, never errors.
  const CheckReport folder = Check(tmp.path());
  EXPECT_EQ(folder.errors, 0);
  // One note per sprite with opaque white, and one for a reel slow enough
  // to aim at (300 ms a digit, 250 of it in view on the top row).
  ASSERT_EQ(folder.lines.size(), 11u);
  // The first line is a sprite note, so the sprites' notes come before the sheet's note.
  EXPECT_NE(folder.lines[0].find("opaque pure-white"), std::string::npos);
  EXPECT_EQ(std::count_if(folder.lines.begin(), folder.lines.end(),
                          [](const std::string& line) {
                            return line.find("note: sheet: the reel is slow enough to aim") !=
                                   std::string::npos;
                          }),
            1);

  // Notes do not stop Pack.
  ASSERT_TRUE(Ok(Pack(tmp.path(), tmp.filePath("s.ycd"))));
  const auto load = ParseCharacter(ReadWholeFile(LocalPath(tmp.filePath("s.ycd"))).bytes);
  ASSERT_TRUE(Ok(load));
  EXPECT_EQ(load.archive.header.name, "しかく");
  // Image 0 is wait01, the first sprite role.
  const auto& wait01 = load.archive.images[0].pixels;
  EXPECT_EQ(wait01[0], 0xFFFFFFFFu);  // transparent became white
  // Pixel (10,10) sits at index 10*50+10 = 510 and keeps its dark opaque colour exactly.
  EXPECT_EQ(wait01[10 * 50 + 10], 0xFF112233u);

  // Once one role picture is gone, Pack fails and its message names the missing file.
  QFile::remove(dir.filePath("run02.png"));
  const Result<> packed = Pack(tmp.path(), tmp.filePath("t.ycd"));
  EXPECT_FALSE(packed.ok());
  EXPECT_NE(packed.problem.find("run02.png"), std::string::npos) << packed.problem;
}

// Each case spoils one part of an otherwise valid character archive. Check must then count at
// least one error and print a line holding the expected words.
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
         // The pixel list matches the stated 40 x 60, so the only fault is the size rule for a
         // sprite.
         s.images[0] = {"wait01", 40, 60, 0, Pattern(40, 60, 3)};
       },
       "it must be 50 x 60"},
      {"sprite stored as a portrait", [](auto& s) { s.images[1].kind = 1; }, "must be of kind 0"},
      {"spin interval 0",
       [](auto& s) {
         // A sheet holding only these values, written in place of the valid one.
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
    // Each case starts from a fresh Character() and overwrites the same bad.ycd.
    ArchiveSource src = Character();
    c.change(src);
    const QString file = tmp.filePath("bad.ycd");
    Save(file, *WriteImageArchive(src));
    const CheckReport r = Check(file);
    EXPECT_GT(r.errors, 0);
    bool found = false;
    // Only one line of the report needs to hold the expected words; other lines may appear beside
    // it.
    for (const auto& line : r.lines) found |= line.find(c.expected) != std::string::npos;
    // On failure this prints the report's first line, or nothing when the report is empty.
    EXPECT_TRUE(found) << (r.lines.empty() ? "" : r.lines[0]);
  }
  // A file cut to its first 20 bytes must give exactly one error, not one per part that is lost.
  Save(tmp.filePath("short.ymd"), ByteView(*WriteImageArchive(Character())).first(20));
  EXPECT_EQ(Check(tmp.filePath("short.ymd")).errors, 1);
}

// The first line that holds `what`, or "" when none does.
std::string LineWith(const std::vector<std::string>& lines, const std::string& what) {
  // Returns the whole matching line, so callers compare the result with "" to learn whether any
  // line matched.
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
  // mkpath creates the folder, so board cases need no Unpack beforehand.
  ASSERT_TRUE(QDir().mkpath(dir));
  // The lines are joined by newlines, with a newline after the last one too.
  ASSERT_TRUE(Ok(WriteFile(dir + "/board.tsv", AsBytes((lines.join('\n') + '\n').toUtf8()))));
}

// Edits the sheet of an unpacked character's manifest.json.
void EditSheet(const QString& dir, const std::function<void(QJsonObject&)>& change) {
  // ReadFile's result is dereferenced, so the folder must already hold a manifest, such as one
  // written by Unpack.
  const QString path = dir + "/manifest.json";
  QJsonObject manifest = QJsonDocument::fromJson(ToQt(*ReadFile(path))).object();
  QJsonObject sheet = manifest["sheet"].toObject();
  // Only the sheet object is replaced; the image list stays as Unpack wrote it.
  change(sheet);
  manifest["sheet"] = sheet;
  ASSERT_TRUE(Ok(WriteFile(path, AsBytes(QJsonDocument(manifest).toJson()))));
}

// For each case a folder is prepared and the target already holds three bytes. Pack must fail,
// leave those bytes as they were, and report exactly the listed faults.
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
         // Both faults go in one edit, so the report must count two errors.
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
         // Renames the portrait's role by exact text replacement. This relies on Qt's indented
         // JSON, which writes a space after each colon. The role "cry" then goes missing and
         // "crying" has no role: two errors.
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
         // Square 5 becomes a back square with the value 0, which is an error. A stamina square of
         // 0, further down, is only a note.
         WriteBoardFolder(d, [](QStringList& l) { l[5] = "modoru\t0\tback"; });
       },
       {"back square 5 has the value 0"}},
  };
  // n numbers the case folders case1, case2, … and their targets case1.ycd or case1.ybd.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dir = tmp.filePath(QString("case%1").arg(++n));
    const QString target = tmp.filePath(QString("case%1").arg(n) + (c.board ? ".ybd" : ".ycd"));
    // Character cases start from the unpacked character. Board cases write their whole folder
    // inside change.
    if (!c.board) {
      ASSERT_TRUE(Ok(Unpack(original, dir)));
    }
    c.change(dir);
    // Pre-written bytes let the test see that a refused Pack leaves the target untouched.
    const Bytes before = {'o', 'l', 'd'};
    Save(target, before);
    CheckReport report;
    // With a report pointer, Pack fills the report with Check's lines, and its problem still says
    // the file was not written.
    const Result<> packed = Pack(dir, target, &report);
    EXPECT_FALSE(packed.ok());
    EXPECT_NE(packed.problem.find("not written"), std::string::npos) << packed.problem;
    EXPECT_EQ(ReadWholeFile(LocalPath(target)).bytes, before);
    // errors must equal the number of expected lines, so no extra error is allowed.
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
  // The only fault is a stamina square of 0. Notes are not errors, so Pack succeeds and the
  // written board parses.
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
  // Two 80 x 150 tiles of one colour each, so each needs a single palette block.
  src.name = "tiles";
  for (const char* n : {"modoru", "HPup"})
    src.images.push_back({n, 80, 150, 0, std::vector<std::uint32_t>(80 * 150, 0x336699)});
  Bytes b = *WriteImageArchive(src);
  QTemporaryDir tmp;
  const ArchiveReadResult read = ReadImageArchive(b, ArchiveLayout::Tiles());
  ASSERT_TRUE(read.ok());
  // The writer places the codes right after the last palette block.
  EXPECT_EQ(read.paletteEnd, std::size_t(read.codeStart));  // the writer leaves no gap
  const std::size_t codeStart = std::size_t(read.codeStart);
  // The smallest image count whose table, starting at kTableOffset with kEntryBytes per entry,
  // runs into the codes. Integer division counts the whole entries that fit, and one more crosses
  // the boundary. For example, with 100 bytes of room and 40-byte entries, 100 / 40 + 1 = 3
  // entries take 120 bytes.
  const std::size_t grownCount = (codeStart - kTableOffset) / kEntryBytes + 1;
  // Makes the file long enough for the grown table plus 200 bytes; std::max keeps it from
  // shrinking when it is already long enough.
  b.resize(std::max(b.size(), kTableOffset + kEntryBytes * grownCount + 200));
  // Each added entry gets the value 9 at its byte 38, making it of no kind the game decodes, as
  // the block above says.
  for (std::size_t i = read.images.size(); i < grownCount; ++i)
    b[kTableOffset + kEntryBytes * i + 38] = 9;
  // Byte 54 holds the image count, which is 15 in the default character below. As a uint8 it stays
  // below 256.
  b[54] = std::uint8_t(grownCount);
  const ArchiveReadResult asTheGameReads = ReadImageArchive(b, ArchiveLayout::Tiles());
  // With the Tiles layout the reader now refuses the file as RegionsOverlap.
  EXPECT_EQ(asTheGameReads.fault, Fault::RegionsOverlap) << asTheGameReads.problem;
  Save(tmp.filePath("grown.ymd"), b);
  const CheckReport r = Check(tmp.filePath("grown.ymd"));
  EXPECT_GT(r.errors, 0);
  // Check's line gives both ranges: the table's from byte 58, and the codes' from codeStart.
  EXPECT_NE(LineWith(r.lines, "the image table (bytes 58 to"), "") << r.lines.back();
  EXPECT_NE(LineWith(r.lines, ") and the pixel codes (bytes " + std::to_string(codeStart)), "")
      << r.lines.back();

  // Grown by one only: the shifted palette blocks leave bytes read by nothing.
  Bytes byOne = *WriteImageArchive(Character());
  // Character() holds 16 images (000 to 015), so raising the count by one adds a single table
  // entry at index 16. The palette blocks only shift, leaving unread bytes, so the fault is
  // RegionsApart rather than an overlap.
  byOne[54] = std::uint8_t(byOne[54] + 1);
  byOne[kTableOffset + kEntryBytes * 16 + 38] = 9;
  Save(tmp.filePath("byone.ycd"), byOne);
  const CheckReport grownByOne = Check(tmp.filePath("byone.ycd"));
  EXPECT_GT(grownByOne.errors, 0);
  EXPECT_NE(LineWith(grownByOne.lines, "are read by nothing: the regions do not add up"), "");
  EXPECT_EQ(ParseCharacter(byOne).fault, Fault::RegionsApart);
}

// A default character whose image count is raised from 15, the rest of the
// file unchanged: the table swallows or shifts palette blocks, and the file
// would draw garbage. Every reader refuses it with check's own words: the
// game's loading (which the simulator shares), a replay carrying it, unpack
// and the contact sheet.
TEST(Pack, ADefaultCharacterWithAGrownImageCountIsRefusedByEveryReader) {
  // The character file shipped in the game data folder.
  const Bytes original = ReadWholeFile(GAME_DATA_DIR "/sapolu.ycd").bytes;
  ASSERT_EQ(original[54], 15);
  QTemporaryDir tmp;
  // 16 is one over the real count; 20 and 150 reach further into the file.
  for (const int count : {16, 20, 150}) {
    SCOPED_TRACE(count);
    Bytes b = original;
    b[54] = std::uint8_t(count);
    const QString file = tmp.filePath(QString("grown%1.ycd").arg(count));
    Save(file, b);
    const CheckReport r = Check(file);
    // Exactly one error for each count; the first line is printed on failure.
    ASSERT_EQ(r.errors, 1) << r.lines.front();
    // Report lines begin with the file's local path and ": ", so skipping path length plus 2
    // characters leaves only the reason. Each other reader must repeat that reason word for word.
    const std::string reason = r.lines.front().substr(LocalPath(file).size() + 2);
    EXPECT_TRUE(reason.find("are read by nothing") != std::string::npos ||
                reason.find("overlap") != std::string::npos)
        << reason;

    // Loading refuses the file with the same problem text and one of the two region faults.
    const CharacterLoad load = LoadCharacter(LocalPath(file));
    EXPECT_EQ(load.status, LoadStatus::Refused);
    EXPECT_EQ(load.problem, reason);
    EXPECT_TRUE(load.fault == Fault::RegionsApart || load.fault == Fault::RegionsOverlap);

    // The replay's first file is the grown character; the other three files come from game data,
    // with arbitrary players, chance and outcome. Writing succeeds, and reading refuses it naming
    // player 1.
    Replay replay;
    replay.gameVersion = "test";
    replay.files = {b, ReadWholeFile(GAME_DATA_DIR "/kirande.ycd").bytes,
                    ReadWholeFile(GAME_DATA_DIR "/haikei.ymd").bytes,
                    ReadWholeFile(GAME_DATA_DIR "/map.ybd").bytes};
    replay.players = {ReplaySide{"a", 1}, ReplaySide{"b", 1}};
    replay.chance.engine = GameRandom(1).SaveState();
    replay.chance.reelOffset = 1;
    replay.outcome.winner = 0;
    const Result<Bytes> written = WriteReplay(replay);
    ASSERT_TRUE(Ok(written));
    EXPECT_EQ(ReadReplay(*written).problem, "player 1's character is refused: " + reason);

    // Unpack fails with the same reason and creates no folder. ContactSheet fails the same way.
    EXPECT_NE(Unpack(file, tmp.filePath("unpacked")).problem.find(reason), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("unpacked")));
    EXPECT_NE(ContactSheet(file, tmp.filePath("sheet.png")).problem.find(reason),
              std::string::npos);
  }
}

TEST(Pack, WhatIsNotARegularFileIsRefusedByNameAndNothingWaits) {
  QTemporaryDir tmp;
  const QString fifo = tmp.filePath("pipe.ycd");
  // Opening a FIFO for reading blocks until a writer appears. Any reader that opened it before
  // looking at its type would hang this test.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The path alone gives one error, with its local path in the line.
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
    // The real file is moved aside so the pipe can take its name, then moved back, so the next
    // name starts from a complete folder.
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
  // An empty folder gives exactly one error.
  CheckReport r = Check(tmp.filePath("photos"));
  EXPECT_EQ(r.errors, 1);
  EXPECT_NE(LineWith(r.lines, "not a source folder"), "");

  // A manifest over the size cap is too large, not "not a JSON object".
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("big")));
  // (1 << 20) + 1 = 1048577 spaces, one byte over the cap the message names. Spaces alone would
  // also fail as JSON, so the absence of any "JSON" line shows the size is checked first.
  Save(tmp.filePath("big/manifest.json"), Bytes((1 << 20) + 1, ' '));
  r = Check(tmp.filePath("big"));
  EXPECT_NE(LineWith(r.lines, "larger than 1048576 bytes"), "") << r.lines[0];
  EXPECT_EQ(LineWith(r.lines, "JSON"), "");

  // A character whose sheet cannot be read leaves no folder behind.
  ArchiveSource src = Character();
  // Without a sheet the character cannot be read as a character, so Unpack must refuse it and
  // leave no folder.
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
    // A 4000 x 4000 picture at 4 bytes a pixel would take 64,000,000 bytes once decoded; the test
    // expects it to be refused from its header.
    QImage big(4000, 4000, QImage::Format_RGB32);
    big.fill(0xFF336699);
    ASSERT_TRUE(big.save(dir.filePath("000-big.png")));
  }
  QJsonArray images;
  for (int i = 0; i < 10; ++i) {
    // Zero-padded three-digit names: i = 9 gives "009-big.png".
    const QString file = QString("%1-big.png").arg(i, 3, 10, QChar('0'));
    if (i > 0) {
      ASSERT_TRUE(QFile::copy(dir.filePath("000-big.png"), dir.filePath(file)));
    }
    // Ten sprite roles, each of kind 0 and each pointing at its own copy of the big picture.
    images.append(QJsonObject{{"name", kSpriteNames[std::size_t(i)]}, {"kind", 0}, {"file", file}});
  }
  const QJsonObject sheet{{"stamina", 30},      {"stepSound", 1}, {"arrowRow", 0},
                          {"spinInterval", 50}, {"spinStep", 5},  {"lines", QJsonArray{}}};
  Save(dir.filePath("manifest.json"),
       AsBytes(QJsonDocument(QJsonObject{{"format", "ycd"}, {"images", images}, {"sheet", sheet}})
                   .toJson()));
  // Pack fails, names 009-big.png among the size faults, and leaves no output file.
  const Result<> packed = Pack(tmp.path(), tmp.filePath("big.ycd"));
  EXPECT_FALSE(packed.ok());
  EXPECT_NE(packed.problem.find("009-big.png: is 4000 x 4000 pixels; a sprite is 50 x 60"),
            std::string::npos)
      << packed.problem;
  EXPECT_FALSE(QFile::exists(tmp.filePath("big.ycd")));
  const CheckReport r = Check(tmp.path());
  // One error for each of the ten pictures.
  EXPECT_EQ(r.errors, 10);
  EXPECT_NE(LineWith(r.lines, "000-big.png: is 4000 x 4000 pixels"), "");

  // A plain tile folder: a tile of another size, and a file that is no picture.
  QTemporaryDir tiles;
  // A full set of tiles at 80 x 150 first checks clean, so the two errors below come only from the
  // edits.
  for (const char* n : kTileNames) {
    QImage tile(80, 150, QImage::Format_RGB32);
    tile.fill(0xFF808080);
    ASSERT_TRUE(tile.save(QDir(tiles.path()).filePath(QString(n) + ".png")));
  }
  ASSERT_EQ(Check(tiles.path(), FileType::Tiles).errors, 0);
  // One pixel narrower than a tile.
  QImage narrow(79, 150, QImage::Format_RGB32);
  narrow.fill(0xFF808080);
  ASSERT_TRUE(narrow.save(QDir(tiles.path()).filePath(QString(kTileNames[1]) + ".png")));
  // Three bytes that no picture format reads.
  Save(QDir(tiles.path()).filePath(QString(kTileNames[2]) + ".png"), Bytes{1, 2, 3});
  const CheckReport t = Check(tiles.path(), FileType::Tiles);
  EXPECT_EQ(t.errors, 2);
  EXPECT_NE(LineWith(t.lines,
                     std::string(kTileNames[1]) + ".png: is 79 x 150 pixels; a tile is 80 x 150"),
            "");
  EXPECT_NE(LineWith(t.lines, std::string(kTileNames[2]) +
                                  ".png: is not a PNG picture (nor any picture format known)"),
            "");
}

// The names of a folder's entries, sorted, with each file's bytes.
std::map<QString, Bytes> Contents(const QString& path) {
  // Includes hidden entries, so a hidden leftover inside the folder changes the result. The map
  // keeps the entries sorted by name.
  std::map<QString, Bytes> contents;
  for (const QString& name :
       QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    contents[name] = ReadWholeFile(LocalPath(QDir(path).filePath(name))).bytes;
  return contents;
}

TEST(Pack, UnpackReplacesAFolderOnlyWhenTheNewOneIsComplete) {
  QTemporaryDir tmp;
  const QString u = tmp.filePath("u");
  // Baseline: the folder holds a complete unpacked character.
  ASSERT_TRUE(Ok(Unpack(GAME_DATA_DIR "/sapolu.ycd", u)));
  const auto sapolu = Contents(u);
  ASSERT_EQ(sapolu.size(), 16u);

  // A write that fails midway, as on a full disk: the old folder stays as it
  // was, the message says what failed, and nothing is left beside it.
  int pipeEnds[2];
  // The pipe carries the child's message back to the test.
  ASSERT_EQ(pipe(pipeEnds), 0);
  // Forking keeps the file-size limit in the child only.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Any write that would take a file past 2048 bytes fails. Ignoring SIGXFSZ makes the write
    // fail with EFBIG ("File too large") instead of killing the child.
    const rlimit limit{2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    // Unpacking a different character over u while under that limit.
    const Result<> unpacked = Unpack(GAME_DATA_DIR "/kirande.ycd", u);
    const std::string said = unpacked.ok() ? "done" : unpacked.problem;
    (void)!write(pipeEnds[1], said.data(), said.size());
    // _exit ends the child at once, without running the test framework and exit handlers it shares
    // with the parent.
    _exit(0);
  }
  // The parent closes its write end, so read returns 0 once the child has exited.
  close(pipeEnds[1]);
  std::string said;
  char buffer[512];
  // Reads until end of file, appending each chunk.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, std::size_t(n));
  close(pipeEnds[0]);
  // Reaps the child before its message is checked.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  // The message names a file inside u, the system's error text, and that u was kept as it was.
  EXPECT_NE(said.find(LocalPath(u) + "/"), std::string::npos) << said;
  EXPECT_NE(said.find(": File too large; " + LocalPath(u) + " was left as it was"),
            std::string::npos)
      << said;
  // u is unchanged byte for byte, and nothing else is left in the temporary folder.
  EXPECT_EQ(Contents(u), sapolu);
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"u"});

  // A complete unpack takes the old folder's place whole: no picture of the
  // old character stays beside the new manifest.
  ASSERT_TRUE(Ok(Unpack(GAME_DATA_DIR "/haikei.ymd", u)));
  // One entry per tile plus one more, with nothing left of the old character.
  const auto tiles = Contents(u);
  EXPECT_EQ(tiles.size(), std::size_t(kTileNames.size()) + 1);
  EXPECT_EQ(tiles.count("015-ordinary.png"), 0u);
  EXPECT_EQ(Check(u, FileType::Tiles).errors, 0);

  // A folder that holds what unpack does not write is not replaced.
  Save(QDir(u).filePath("notes.txt"), Bytes{'x'});
  // A stray file in the folder makes Unpack refuse to replace it.
  const Result<> refused = Unpack(GAME_DATA_DIR "/sapolu.ycd", u);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.problem.find("holds \"notes.txt\", which unpack does not write"),
            std::string::npos)
      << refused.problem;
  // The folder still holds the tiles plus notes.txt.
  EXPECT_EQ(Contents(u).size(), tiles.size() + 1);
}

TEST(Pack, ContactSheetStaysInBoundedSpace) {
  // One 2048 x 1 image, then 149 of 1 x 2048 of alternating kinds: once a row
  // for each change of kind, gigabytes of sheet.
  ArchiveSource src;
  src.name = "tall";
  // One image 2048 wide, followed by 149 images 2048 tall.
  src.images.push_back({"wide", 2048, 1, 0, Pattern(2048, 1, 1)});
  // Kinds alternate 0, 1, 0, …, giving 150 images in all.
  for (int i = 0; i < 149; ++i)
    src.images.push_back({"tall", 1, 2048, i % 2, Pattern(1, 2048, std::uint32_t(i))});
  const Result<Bytes> w = WriteImageArchive(src);
  ASSERT_TRUE(Ok(w));
  QTemporaryDir tmp;
  Save(tmp.filePath("tall.ymd"), *w);
  // Refused, and the message gives the sheet's width, 2068, and kMaxSheetPixels.
  const Result<> drawn = ContactSheet(tmp.filePath("tall.ymd"), tmp.filePath("tall.png"));
  EXPECT_FALSE(drawn.ok());
  EXPECT_NE(drawn.problem.find("the contact sheet would be 2068 x "), std::string::npos)
      << drawn.problem;
  EXPECT_NE(drawn.problem.find(std::to_string(kMaxSheetPixels)), std::string::npos)
      << drawn.problem;
}

TEST(Pack, ImageNamesFromAFileCannotLeaveTheFolder) {
  // Each of the six characters of "../../" and the later '/' becomes '_'. The result is six
  // underscores, "etc", one underscore and "passwd". Kana, digits and '-' are kept, and an empty
  // name becomes "_".
  EXPECT_EQ(SafeFilePart("../../etc/passwd"), "______etc_passwd");
  EXPECT_EQ(SafeFilePart("ふつう-01"), "ふつう-01");
  EXPECT_EQ(SafeFilePart(""), "_");
}

// A character.json a maker would write; each case below edits it.
constexpr const char* kSheetJson = R"({
  "name": "かえる",
  "stamina": 60,
  "stepSound": 1,
  "arrowRow": 1,
  "spinInterval": 40,
  "spinStep": 5,
  "lines": [
    "a",
    "b",
    "c",
    "d",
    "e"
  ]
}
)";

TEST(Pack, CharacterJsonMessagesNameTheLineAndTheFix) {
  struct Case {
    const char* what;
    const char* from;  // replaced once in kSheetJson
    const char* to;
    const char* said;  // a line of the failure, or of the notes when it reads
    bool reads = false;
  };
  // The name line for the emoji case, built from its UTF-8 bytes.
  const std::string frog = "\"name\": \"\xF0\x9F\x90\xB8\",";
  // 80 full-width characters at 2 bytes each in code page 932: 160 bytes against a limit of 149.
  std::string longLine = "    \"";
  for (int i = 0; i < 80; ++i) longLine += "あ";
  longLine += "\",";
  // 15 characters, 30 bytes, one byte over the 29 a name holds.
  const std::string fifteen =
      "\"name\": \"" + std::string("かえるかえるかえるかえるかえる") + "\",";
  const Case cases[] = {
      {"trailing comma", "\"e\"\n", "\"e\",\n",
       "c.json:13:8: not valid JSON: a comma after the last entry; remove it"},
      {"smart quotes", "\"stamina\"", "\xE2\x80\x9Cstamina\xE2\x80\x9D",
       "c.json:3:3: not valid JSON: a typographic quote; keys and texts need the plain \""},
      {"smart quote closing a text", "\"a\",", "\"a\xE2\x80\x9D,",
       "c.json:9:7: not valid JSON: a typographic quote ends the text opened at column 5"},
      {"other syntax", "\"stepSound\": 1,", "\"stepSound\": tru,",
       "c.json:4:19: not valid JSON: illegal value"},
      {"misspelt key", "\"stamina\"", "\"stamnia\"",
       "c.json: \"stamina\" is missing; \"stamnia\" on line 3 looks like a slip for it"},
      {"capital letter", "\"name\"", "\"Name\"",
       "c.json: \"name\" is missing; \"Name\" on line 2 looks like a slip for it"},
      {"unknown key", "\"spinStep\": 5,", "\"spinStep\": 5,\n  \"spinIntervall\": 30,",
       "c.json:8: \"spinIntervall\" is not a key of character.json and is ignored; did you mean "
       "\"spinInterval\"?",
       true},
      {"comment keys", "\"spinStep\": 5,", "\"spinStep\": 5,\n  \"//spinStep\": \"faster\",", "",
       true},
      {"too large", "\"stamina\": 60", "\"stamina\": 99999999999",
       "c.json:3: \"stamina\" is 99999999999; it must be a whole number from 1 to 2147483647"},
      {"not whole", "\"spinInterval\": 40", "\"spinInterval\": 40.5",
       "c.json:6: \"spinInterval\" is 40.5; it must be a whole number from 1 to 2147483647"},
      {"in quotes", "\"stamina\": 60", "\"stamina\": \"60\"",
       "c.json:3: \"stamina\" is \"60\", a text in quotes; it must be"},
      {"out of range", "\"arrowRow\": 1", "\"arrowRow\": 5",
       "c.json:5: \"arrowRow\" is 5; it must be 0, 1 or 2"},
      {"spinStep over 30", "\"spinStep\": 5", "\"spinStep\": 31",
       "c.json:7: \"spinStep\" is 31; it must be a whole number from 1 to 30"},
      {"emoji", "\"name\": \"かえる\",", frog.c_str(),
       "c.json:2: \"name\" has \"\xF0\x9F\x90\xB8\" (U+1F438), which code page 932"},
      {"empty name", "\"name\": \"かえる\"", "\"name\": \"\"", "c.json:2: \"name\" is empty"},
      {"long name", "\"name\": \"かえる\",", fifteen.c_str(),
       "c.json:2: \"name\" is 15 characters, 30 bytes in code page 932; it holds at most 29 "
       "bytes: 14 full-width or 29 half-width characters"},
      {"long line", "    \"d\",", longLine.c_str(),
       "c.json:12: entry 3 of \"lines\" (from 0) is 80 characters, 160 bytes in code page 932; "
       "it holds at most 149 bytes"},
      {"a line not a text", "    \"b\",", "    7,",
       "c.json:10: entry 1 of \"lines\" (from 0) is 7; it must be a text"},
      {"eight lines", "\"e\"\n", "\"e\", \"f\", \"g\", \"h\"\n",
       "c.json:8: \"lines\" has 8 entries; a character has at most 7"},
      {"lines not a list", "\"lines\": [", "\"lines\": \"a\", \"x\": [",
       "c.json:8: \"lines\" is \"a\", a text in quotes; it must be a list of texts"},
      {"name not a text", "\"name\": \"かえる\"", "\"name\": 7",
       "c.json:2: \"name\" is 7; it must be a text in quotes"},
      {"a text left open", "    \"c\",", "    \"c,",
       "c.json:11:5: not valid JSON: the text opened here has no closing \""},
      {"no lines", "\"lines\"", "\"line\"", "c.json: \"lines\" is missing; \"line\" on line 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string json = kSheetJson;
    // Only the first occurrence of from is replaced. The ASSERT stops a case whose from no longer
    // matches, instead of silently testing the unchanged text.
    const std::size_t at = json.find(c.from);
    ASSERT_NE(at, std::string::npos);
    json.replace(at, std::strlen(c.from), c.to);
    const Result<CharacterDescription> read = ParseCharacterJson(AsBytes(json), "c.json");
    // Whether the text reads must match the case's flag; on a mismatch the problem is printed.
    ASSERT_EQ(read.ok(), c.reads) << (read.ok() ? "" : read.problem);
    if (!c.reads) {
      EXPECT_NE(read.problem.find(c.said), std::string::npos) << read.problem;
    } else if (*c.said) {
      ASSERT_EQ(read->notes.size(), 1u);
      EXPECT_EQ(read->notes[0], c.said);
    } else {
      EXPECT_TRUE(read->notes.empty());
    }
  }
  // A top-level array is refused as a whole.
  const Result<CharacterDescription> list =
      ParseCharacterJson(AsBytes(std::string("[1]")), "c.json");
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.problem, "c.json: not a JSON object: the file must be one { ... }");
  // Every problem is told at once, one to a line.
  std::string two = kSheetJson;
  // 13 is the length of "\"arrowRow\": 1", and 9 below is the length of "\"stamina\"".
  two.replace(two.find("\"arrowRow\": 1"), 13, "\"arrowRow\": 9");
  two.replace(two.find("\"stamina\""), 9, "\"Stamina\"");
  const Result<CharacterDescription> both = ParseCharacterJson(AsBytes(two), "c.json");
  ASSERT_FALSE(both.ok());
  // Two problems joined into two lines give exactly one '\n', so there is no newline after the
  // last line.
  EXPECT_EQ(std::count(both.problem.begin(), both.problem.end(), '\n'), 1) << both.problem;
}

TEST(Pack, ANewCharacterPacksAndChecksWithNothingToReport) {
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("kaeru");
  // With an empty name, the header name below matches the folder's last part.
  ASSERT_TRUE(Ok(NewCharacter(dir, "")));
  const CheckReport report = Check(dir);
  EXPECT_EQ(report.errors, 0);
  // No notes either; the stream prints the first line on failure.
  EXPECT_TRUE(report.lines.empty()) << report.lines.front();
  CheckReport packed;
  ASSERT_TRUE(Ok(Pack(dir, tmp.filePath("kaeru.ycd"), &packed)));
  EXPECT_TRUE(packed.lines.empty());
  const auto read = ParseCharacter(ReadWholeFile(LocalPath(tmp.filePath("kaeru.ycd"))).bytes);
  ASSERT_TRUE(Ok(read));
  EXPECT_EQ(read.archive.header.name, "kaeru");
  // Seven lines, the most a character may hold.
  EXPECT_EQ(read.sheet.lines.size(), 7u);
  // Every picture shows something: an outline the preview and the game draw.
  for (const ArchiveImage& img : read.archive.images) {
    SCOPED_TRACE(img.name);
    // p & 0xFFFFFF ignores alpha. Each picture needs more than 100 pixels that are not pure white.
    EXPECT_GT(std::count_if(img.pixels.begin(), img.pixels.end(),
                            [](std::uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }),
              100);
  }
  // Every key is in it, with its comment.
  const QJsonObject json =
      QJsonDocument::fromJson(ToQt(*ReadFile(dir + "/character.json"))).object();
  // Each key appears twice: plainly, and with "//" in front as its comment, which the JSON reader
  // accepts silently.
  for (const CharacterKey& k : kCharacterKeys) {
    EXPECT_TRUE(json.contains(k.key)) << k.key;
    EXPECT_TRUE(json.contains(QString("//") + k.key)) << k.key;
  }

  // The given name is read back unchanged from the written character.json.
  ASSERT_TRUE(Ok(NewCharacter(tmp.filePath("frog"), "かえる")));
  EXPECT_EQ(ReadCharacterJson(tmp.filePath("frog/character.json"))->name, "かえる");
  struct Refused {
    QString dir, name;
    const char* said;
  };
  // Refused: a folder that already holds files, the emoji, and fifteen U+3042 characters at 2
  // bytes each, 30 bytes.
  for (const Refused& r :
       {Refused{dir, "", "is not empty"}, Refused{tmp.filePath("x"), "\U0001F438", "(U+1F438)"},
        Refused{tmp.filePath("y"), QString(15, QChar(0x3042)), "is 15 characters, 30 bytes"}}) {
    SCOPED_TRACE(r.said);
    const Result<> made = NewCharacter(r.dir, r.name);
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.problem.find(r.said), std::string::npos) << made.problem;
  }
}

// Encodes the image into an in-memory byte array in the given format.
QByteArray Encoded(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, format);
  return bytes;
}

// An ARGB32 image filled with exactly argb; fromRgba keeps its alpha.
QImage Filled(int w, int h, QRgb argb) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor::fromRgba(argb));
  return img;
}

TEST(Pack, PictureFaultsAreNamedAndNonePassesInSilence) {
  struct Case {
    const char* what;
    std::function<void(const QDir&)> change;
    const char* said;  // a line of check's report
    bool error;
  };
  // Writes raw bytes into the case folder, asserting that the write succeeds.
  auto put = [](const QDir& d, const char* file, const QByteArray& bytes) {
    ASSERT_TRUE(Ok(WriteFile(d.filePath(file), AsBytes(bytes))));
  };
  // A valid opaque portrait, reused for the cut-short and unused-file cases.
  const QByteArray portrait = Encoded(Filled(100, 135, 0xFF3366AA), "PNG");
  const Case cases[] = {
      {"a wholly transparent portrait",
       [&](const QDir& d) { put(d, "cry.png", Encoded(Filled(100, 135, 0), "PNG")); },
       "cry.png: has no visible pixel: it is wholly transparent, and the game would show a blank "
       "white card",
       true},
      {"an all-white sprite",
       [&](const QDir& d) { put(d, "run01.png", Encoded(Filled(50, 60, 0xFFFFFFFF), "PNG")); },
       "run01.png: has no visible pixel: every pixel is transparent or pure white", true},
      {"a half-transparent portrait",
       [&](const QDir& d) { put(d, "sadness.png", Encoded(Filled(100, 135, 0x803366AA), "PNG")); },
       "sadness.png: 13500 partly transparent pixels; a portrait has no transparency, so the game "
       "shows them mixed with white",
       false},
      {"a JPEG named .png",
       [&](const QDir& d) {
         // JPEG bytes under a .png name.
         put(d, "gladness.png", Encoded(Filled(100, 135, 0xFF3366AA), "JPEG"));
       },
       "gladness.png: holds a JPEG picture, not PNG: save it as PNG", true},
      {"a TIFF named .png",
       [&](const QDir& d) { put(d, "ordinary.png", QByteArray("II*\0\x08\0\0\0", 8)); },
       "ordinary.png: holds a TIFF picture, not PNG", true},
      {"a PNG whose header does not read",
       [&](const QDir& d) { put(d, "run03.png", QByteArray("\x89PNG\r\n\x1a\ngarbage", 15)); },
       "run03.png: is a damaged PNG: its header does not read", true},
      {"an empty file", [&](const QDir& d) { put(d, "walk01.png", {}); },
       "walk01.png: is empty (0 bytes)", true},
      {"a half-written PNG",
       [&](const QDir& d) { put(d, "cry.png", portrait.left(portrait.size() / 2)); },
       "cry.png: is a damaged or cut-short PNG", true},
      {"a missing role", [&](const QDir& d) { QFile::remove(d.filePath("run02.png")); },
       ": role \"run02\" (file run02.png) is missing", true},
      {"a name in the wrong case",
       [&](const QDir& d) { QFile::rename(d.filePath("back02.png"), d.filePath("Back02.png")); },
       ": role \"back02\" (file back02.png) is missing; \"Back02.png\" is there: did you mean it?",
       true},
      {"files nothing uses",
       [&](const QDir& d) {
         // Both unused files are listed in a single note line.
         put(d, "notes.txt", "x");
         put(d, "sketch.png", portrait);
       },
       "not used, the game never sees them: notes.txt, sketch.png", false},
      {"opaque white in a sprite with transparency",
       [&](const QDir& d) {
         // A fully transparent sprite with one black pixel and one opaque white pixel.
         QImage img = Filled(50, 60, 0);
         img.setPixel(3, 3, 0xFF000000);
         img.setPixel(4, 3, 0xFFFFFFFF);
         put(d, "wait02.png", Encoded(img, "PNG"));
       },
       "wait02.png: 1 opaque pure-white pixels will be transparent in the game", false},
      {"white shut inside a sprite drawn on white",
       [&](const QDir& d) {
         // A white sprite holding a 5 x 5 black square from (10,10) to (14,14). Only the white
         // pixel shut inside the square counts, so the report says 1, not the white around it.
         QImage img = Filled(50, 60, 0xFFFFFFFF);
         for (int y = 10; y < 15; ++y)
           for (int x = 10; x < 15; ++x) img.setPixel(x, y, 0xFF000000);
         img.setPixel(12, 12, 0xFFFFFFFF);  // an eye's shine
         put(d, "walk02.png", Encoded(img, "PNG"));
       },
       "walk02.png: 1 opaque pure-white pixels will be transparent in the game", false},
  };
  QTemporaryDir tmp;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dir = tmp.filePath(QString("case%1").arg(++n));
    // A fresh character checks clean, so the single expected line comes only from the change.
    ASSERT_TRUE(Ok(NewCharacter(dir, "")));
    c.change(QDir(dir));
    // Captures stderr so the test can confirm that decoding damaged files prints no libpng
    // messages.
    testing::internal::CaptureStderr();
    const CheckReport report = Check(dir);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("libpng"), std::string::npos) << stderrText;
    // Exactly one line per case; on failure both the first and last lines are printed.
    ASSERT_EQ(report.lines.size(), 1u) << report.lines.front() << "\n" << report.lines.back();
    EXPECT_EQ(report.errors, c.error ? 1 : 0);
    EXPECT_NE(report.lines[0].find(c.said), std::string::npos) << report.lines[0];
    // Notes carry "note:" and errors do not.
    EXPECT_EQ(report.lines[0].find("note:") != std::string::npos, !c.error) << report.lines[0];
  }
  // A path that is not there says so.
  const CheckReport none = Check(tmp.filePath("nosuch/"));
  ASSERT_EQ(none.lines.size(), 1u);
  EXPECT_NE(none.lines[0].find("nosuch/: no such file or folder"), std::string::npos)
      << none.lines[0];
}

}  // namespace
}  // namespace marupeko::pack

int main(int argc, char** argv) {
  // Without a display, Qt runs on the offscreen platform unless the environment already chose one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // `new` draws the role names with a font
  ::testing::InitGoogleTest(&argc, argv);
  // Runs every test above and returns nonzero when any fails.
  return RUN_ALL_TESTS();
}
