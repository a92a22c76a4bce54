// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "core/data/archive_writer.h"
#include "core/data/character_file.h"
#include "core/data/character_sheet.h"
#include "core/data/roles.h"
#include "ok.h"

namespace marupeko {
namespace {

// Seven lines fill every slot the sheet holds, one of them empty, and the 149-byte line is one
// byte short of the 150 that EncodeCharacterSheet refuses in EncoderRefusesLinesThatDoNotFit.
CharacterSheet SampleSheet() {
  CharacterSheet s;
  s.stamina = 40;
  s.stepSound = 2;
  s.arrowRow = 1;
  s.spinInterval = 50;
  s.spinStep = 5;
  s.lines = {"いくよー", "まけないよ", "", std::string(149, 'a'), "四", "五", "六"};
  return s;
}

// A complete character archive made with the project's own writer.
Bytes CharacterFile(const CharacterSheet& sheet) {
  // Each sprite is a 50 by 60 image of one colour and each expression a 100 by 135 image of
  // another, so the archive holds one image per entry of kSpriteNames and kExpressionNames.
  ArchiveSource src;
  src.name = "サポル";
  for (const char* n : kSpriteNames)
    src.images.push_back({n, 50, 60, 0, std::vector<std::uint32_t>(50 * 60, 0xFFFFFF)});
  for (const char* n : kExpressionNames)
    src.images.push_back({n, 100, 135, 1, std::vector<std::uint32_t>(100 * 135, 0x8040C0)});
  // The encoded sheet is dereferenced without a check, so only sheets the encoder accepts may be
  // passed in here.
  src.sheet = *EncodeCharacterSheet(sheet);
  const auto w = WriteImageArchive(src);
  // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(Ok(w));
  return *w;
}

TEST(Sheet, RoundTripsThroughTheCharacterFile) {
  const CharacterSheet want = SampleSheet();
  // One parse hands back both the archive part (header, images) and the decoded sheet.
  const CharacterLoad load = ParseCharacter(CharacterFile(want));
  ASSERT_TRUE(Ok(load));
  EXPECT_EQ(load.archive.header.name, "サポル");
  EXPECT_EQ(load.sheet.stamina, 40);
  EXPECT_EQ(load.sheet.stepSound, 2);
  EXPECT_EQ(load.sheet.arrowRow, 1);
  EXPECT_EQ(load.sheet.spinInterval, 50);
  EXPECT_EQ(load.sheet.spinStep, 5);
  // The count is stored apart from the lines themselves; seven here because SampleSheet gives
  // seven lines.
  EXPECT_EQ(load.sheet.lineCount, 7);
  EXPECT_EQ(load.sheet.lines, want.lines);
  // Fifteen is every image CharacterFile wrote, sprites and expressions together.
  EXPECT_EQ(load.archive.images.size(), 15u);
}

// Overwrites one 32-bit word of the sheet in place: the sheet's start is read from
// kSheetOffsetField, `field` bytes are added, and v is stored least significant byte first, so -4
// becomes FC FF FF FF. The tests use field 8 for the arrow row, 12 for the spin interval, 16 for
// the spin step and 20 for the line count.
void PatchSheetWord(Bytes& file, std::size_t field, std::int32_t v) {
  const std::size_t at = std::size_t(ByteReader(file).I32(kSheetOffsetField).value()) + field;
  for (int i = 0; i < 4; ++i) file[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

TEST(Sheet, ANegativeLineCountReadsNoLinesAndOneAboveSevenFillsTheSevenSlots) {
  struct Case {
    std::int32_t lineCount;
    std::size_t linesRead;
  };
  // The file always holds all seven line slots, so a smaller count only limits how many are read,
  // and a negative count reads none at all.
  for (const Case c : {Case{-4, 0}, Case{0, 0}, Case{3, 3}, Case{7, 7}}) {
    SCOPED_TRACE(c.lineCount);
    Bytes file = CharacterFile(SampleSheet());
    PatchSheetWord(file, 20, c.lineCount);
    // Reads the sheet alone from the whole file, without the checks ParseCharacter makes on the
    // archive.
    const auto r = ReadCharacterSheet(file);
    ASSERT_TRUE(Ok(r));
    EXPECT_EQ(r->lines.size(), c.linesRead);
  }
  // More than seven lines: the seven slots are filled, the rest is not read,
  // so a count of 1000 in a file that holds seven lines still reads.
  Bytes file = CharacterFile(SampleSheet());
  // 1000 is far past the seven stored lines, yet the read stops at seven instead of running off
  // the end of the file.
  PatchSheetWord(file, 20, 1000);
  const auto r = ReadCharacterSheet(file);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->lines.size(), 7u);
}

// English lines follow the character's own lines. A reader that knows
// nothing of them sees the same file as without them, with bytes after its
// last part, which every reader lets be.
TEST(Sheet, EnglishLinesFollowTheOwnAndAreReadWhenThere) {
  CharacterSheet want = SampleSheet();
  want.englishLines = {"Let's go", "", "I won't lose"};
  const Bytes file = CharacterFile(want);
  const CharacterLoad load = ParseCharacter(file);
  ASSERT_TRUE(Ok(load));
  EXPECT_EQ(load.sheet.lines, want.lines);
  EXPECT_EQ(load.sheet.englishLines, want.englishLines);
  EXPECT_EQ(load.sheet.lineCount, 7);

  CharacterSheet own = want;
  own.englishLines.clear();
  const Bytes plain = CharacterFile(own);
  // The English block adds a fixed part plus one speech field per line; with three lines that is
  // kEnglishLinesFixedBytes + 3 * kSpeechField bytes.
  ASSERT_EQ(file.size(), plain.size() + kEnglishLinesFixedBytes + 3 * kSpeechField);
  // Every byte of the file without English lines is also the start of the file with them, so the
  // English block only appends.
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), file.begin()));
  EXPECT_TRUE(ParseCharacter(plain).sheet.englishLines.empty()) << "a character without them";

  struct Cut {
    std::size_t keep;  // bytes of the English block kept
    bool refused;
    std::size_t english;
  };
  // Two kept bytes read as no block at all; six bytes, or a cut partway into the second line, are
  // refused as a sheet fault; the last case keeps eight bytes plus three 150-byte fields, and all
  // three English lines are read.
  for (const Cut c : {Cut{2, false, 0}, Cut{6, true, 0}, Cut{8 + 150 + 20, true, 0},
                      Cut{8 + 3 * 150, false, 3}}) {
    SCOPED_TRACE(c.keep);
    const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(plain.size() + c.keep));
    const CharacterLoad l = ParseCharacter(cut);
    EXPECT_EQ(l.status == LoadStatus::Refused, c.refused) << l.problem;
    if (c.refused) {
      EXPECT_EQ(l.fault, Fault::Sheet);
    }
    EXPECT_EQ(l.sheet.englishLines.size(), c.english);
  }
  // Eight English lines are refused, just as an eighth line of the character's own is.
  want.englishLines.assign(8, "eight");
  EXPECT_FALSE(EncodeCharacterSheet(want).ok());
}

TEST(Sheet, RefusedCharacterFilesHandOutNothing) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
  };
  const std::vector<Case> cases = {
      {"sheet offset past the end",
       [](Bytes& b) {
         // These cases treat bytes 50 to 53 as the sheet offset, stored low byte first, so 0x7F in
         // all four gives a huge positive offset and 0x80 in byte 53 sets its sign bit.
         for (int i = 0; i < 4; ++i) b[50 + std::size_t(i)] = 0x7F;
       }},
      {"negative sheet offset", [](Bytes& b) { b[53] = 0x80; }},
      {"file ends inside the lines", [](Bytes& b) { b.resize(b.size() - 10); }},
      {"spin interval 0", [](Bytes& b) { PatchSheetWord(b, 12, 0); }},
      {"spin step 31", [](Bytes& b) { PatchSheetWord(b, 16, 31); }},
      {"spin step 0", [](Bytes& b) { PatchSheetWord(b, 16, 0); }},
      {"arrow row 3", [](Bytes& b) { PatchSheetWord(b, 8, 3); }},
      {"arrow row -1", [](Bytes& b) { PatchSheetWord(b, 8, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = CharacterFile(SampleSheet());
    c.change(file);
    const CharacterLoad load = ParseCharacter(file);
    EXPECT_EQ(load.status, LoadStatus::Refused);
    EXPECT_FALSE(load.problem.empty());
    // A refused load carries no images, even though the archive part of these files is intact.
    EXPECT_TRUE(load.archive.images.empty());
  }
  // A sheet whose offset points at the pixel codes: its numbers would be codes.
  Bytes file = CharacterFile(SampleSheet());
  // Copies the word at bytes 46 to 49 over the sheet offset, so the sheet seems to start inside
  // the pixel data and the parse must report the two regions as overlapping.
  std::copy(file.begin() + 46, file.begin() + 50, file.begin() + 50);
  const CharacterLoad load = ParseCharacter(file);
  EXPECT_EQ(load.fault, Fault::RegionsOverlap);
  EXPECT_NE(load.problem.find(") and the character sheet (bytes "), std::string::npos)
      << load.problem;
}

// Three changes, each giving one non-blocking note, and the file still parses.
TEST(Sheet, NotesDoNotRefuse) {
  CharacterSheet s = SampleSheet();
  s.stepSound = 3;
  s.spinStep = 7;
  s.lines.resize(2);
  const auto problems = SheetPlayProblems(s);
  ASSERT_EQ(problems.size(), 3u);
  for (const auto& p : problems) EXPECT_FALSE(p.blocking) << p.text;
  EXPECT_TRUE(ParseCharacter(CharacterFile(s)).ok());

  // A stamina of 0 is played, and noted: the first step makes the character hungry.
  s = SampleSheet();
  s.stamina = 0;
  const auto zero = SheetPlayProblems(s);
  const auto hungry = std::find_if(zero.begin(), zero.end(), [](const SheetProblem& p) {
    return p.text.find("stamina is 0") != std::string::npos;
  });
  ASSERT_NE(hungry, zero.end());
  EXPECT_FALSE(hungry->blocking);
  EXPECT_NE(hungry->text.find("hungry"), std::string::npos) << hungry->text;
}

// Both limits are checked at encode time: a line of 150 bytes and an eighth line.
TEST(Sheet, EncoderRefusesLinesThatDoNotFit) {
  CharacterSheet s = SampleSheet();
  s.lines[0] = std::string(150, 'a');
  EXPECT_FALSE(EncodeCharacterSheet(s).ok());
  s = SampleSheet();
  s.lines.push_back("eighth");
  EXPECT_FALSE(EncodeCharacterSheet(s).ok());
}

}  // namespace
}  // namespace marupeko
