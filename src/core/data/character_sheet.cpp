// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/character_sheet.h"

#include <algorithm>

#include "core/data/cp932.h"

namespace marupeko {

// Reads the 32-bit word at byte 50 as the sheet's offset. At that offset come six numbers, then
// lines of 150 bytes each, then an optional English block. Any read past the end of the file fails
// with a maker-readable problem rather than returning a partial sheet.
Result<CharacterSheet> ReadCharacterSheet(ByteView file) {
  ByteReader in(file);
  const auto offset = in.I32(kSheetOffsetField);
  if (!offset) return Fail("the file ends before the character sheet's offset");
  // A negative offset is refused before it is turned into a size_t, where it would wrap to a huge
  // value.
  if (*offset < 0 || !in.Has(std::size_t(*offset), kSheetFixedBytes))
    return Fail("the character sheet (offset " + std::to_string(*offset) +
                ") lies outside the file");
  const std::size_t at = std::size_t(*offset);
  CharacterSheet s;
  // These six dereferences cannot be empty: Has just checked that all 24 fixed bytes lie inside
  // the file.
  s.stamina = *in.I32(at);
  s.stepSound = *in.I32(at + 4);
  s.arrowRow = *in.I32(at + 8);
  s.spinInterval = *in.I32(at + 12);
  s.spinStep = *in.I32(at + 16);
  s.lineCount = *in.I32(at + 20);
  // A negative count reads no lines; more than seven fill the seven slots.
  const int n = std::clamp(s.lineCount, 0, kSpeechSlots);
  for (int k = 0; k < n; ++k) {
    const auto field =
        in.Field(at + kSheetFixedBytes + kSpeechField * std::size_t(k), kSpeechField);
    if (!field)
      return Fail("the file ends inside line " + std::to_string(k) + " of the character sheet");
    bool terminated = true;
    s.lines.push_back(Cp932ToUtf8(FieldUpToNul(*field, &terminated)));
    if (!terminated) ++s.unterminatedLines;
  }
  // The English lines, when the bytes after the lines start with their tag.
  const std::size_t english = at + kSheetFixedBytes + kSpeechField * std::size_t(n);
  const auto tag = in.Field(english, sizeof kEnglishLinesTag);
  // A missing or different tag, including a file that ends right after the lines, means there is
  // no English block, and the sheet is returned without error.
  if (!tag || !std::equal(tag->begin(), tag->end(), std::begin(kEnglishLinesTag))) return s;
  const auto count = in.I32(english + sizeof kEnglishLinesTag);
  // Once the tag has matched, a count cut off by the end of the file is an error.
  if (!count) return Fail("the file ends inside the count of the character sheet's English lines");
  s.englishBlock = true;
  // As for the lines: a negative count reads none, more than seven fill seven.
  const int m = std::clamp(*count, 0, kSpeechSlots);
  for (int k = 0; k < m; ++k) {
    const auto field =
        in.Field(english + kEnglishLinesFixedBytes + kSpeechField * std::size_t(k), kSpeechField);
    if (!field)
      return Fail("the file ends inside English line " + std::to_string(k) +
                  " of the character sheet");
    bool terminated = true;
    s.englishLines.push_back(Cp932ToUtf8(FieldUpToNul(*field, &terminated)));
    if (!terminated) ++s.unterminatedLines;
  }
  return s;
}

// Writes the layout that ReadCharacterSheet reads from the sheet's offset on, without the offset
// word itself. Because lineCount is written as lines.size(), a lineCount above seven that was read
// from a file is not kept.
Result<Bytes> EncodeCharacterSheet(const CharacterSheet& sheet) {
  if (sheet.lines.size() > std::size_t(kSpeechSlots))
    return Fail("a character has at most " + std::to_string(kSpeechSlots) + " lines, not " +
                std::to_string(sheet.lines.size()));
  ByteWriter w;
  w.I32(sheet.stamina);
  w.I32(sheet.stepSound);
  w.I32(sheet.arrowRow);
  w.I32(sheet.spinInterval);
  w.I32(sheet.spinStep);
  w.I32(std::int32_t(sheet.lines.size()));
  for (std::size_t k = 0; k < sheet.lines.size(); ++k) {
    // Each line must encode to at most 149 CP932 bytes with no NUL, so FixedField always leaves at
    // least one terminating zero.
    const auto line = EncodeField(sheet.lines[k], kSpeechField, "line " + std::to_string(k));
    if (!line.ok()) return Fail(line.problem);
    w.FixedField(AsBytes(*line), kSpeechField);
  }
  // This is checked only after the lines were encoded; any Fail discards everything written so
  // far.
  if (sheet.englishLines.size() > std::size_t(kSpeechSlots))
    return Fail("a character has at most " + std::to_string(kSpeechSlots) + " English lines, not " +
                std::to_string(sheet.englishLines.size()));
  // The block is written whenever englishBlock is set, even with no lines, so a sheet read with an
  // empty block is written back with one.
  if (sheet.englishBlock || !sheet.englishLines.empty()) {
    w.Raw(ByteView(kEnglishLinesTag, sizeof kEnglishLinesTag));
    w.I32(std::int32_t(sheet.englishLines.size()));
    for (std::size_t k = 0; k < sheet.englishLines.size(); ++k) {
      const auto line =
          EncodeField(sheet.englishLines[k], kSpeechField, "English line " + std::to_string(k));
      if (!line.ok()) return Fail(line.problem);
      w.FixedField(AsBytes(*line), kSpeechField);
    }
  }
  return w.Take();
}

// Blocking problems come first, in the order spinInterval, spinStep, arrowRow, and ParseCharacter
// refuses on the first of them. The notes follow.
std::vector<SheetProblem> SheetPlayProblems(const CharacterSheet& s) {
  std::vector<SheetProblem> out;
  auto add = [&](bool blocking, std::string text) { out.push_back({blocking, std::move(text)}); };
  if (s.spinInterval < 1)
    add(true, "spinInterval is " + std::to_string(s.spinInterval) + "; it must be at least 1 ms");
  if (s.spinStep < 1 || s.spinStep > 30)
    add(true,
        "spinStep is " + std::to_string(s.spinStep) + "; the reel moves 1 to 30 pixels a tick");
  if (s.arrowRow < 0 || s.arrowRow > 2)
    add(true, "arrowRow is " + std::to_string(s.arrowRow) + "; it must be 0, 1 or 2");
  if (s.stamina <= 0)
    add(false, "stamina is " + std::to_string(s.stamina) +
                   ": the character turns hungry on the first quarter step of its first walk, "
                   "which ends there, back on the square it began from");
  // This is tested only when spinStep is 1 to 30, so there is no division by zero and no second
  // report of an out-of-range step. A step of 7 leaves 30 % 7 = 2 and gets the note; a step of 6
  // does not.
  if (s.spinStep >= 1 && s.spinStep <= 30 && 30 % s.spinStep != 0)
    add(false, "spinStep " + std::to_string(s.spinStep) +
                   " does not divide 30: the reel stops between two rows of digits");
  if (s.stepSound != 1 && s.stepSound != 2)
    add(false, "stepSound is " + std::to_string(s.stepSound) + ": the character walks silently");
  if (s.lineCount > kSpeechSlots)
    add(false, "lineCount is " + std::to_string(s.lineCount) + "; only the first " +
                   std::to_string(kSpeechSlots) + " lines are read");
  // A negative lineCount is reported as 0 lines.
  if (s.lineCount < 5)
    add(false, "only " + std::to_string(std::max(s.lineCount, 0)) +
                   " lines; the opening speaks lines 0 to 4");
  if (s.unterminatedLines > 0)
    add(false, std::to_string(s.unterminatedLines) +
                   " line(s) fill all 150 bytes without a terminating zero");
  return out;
}

}  // namespace marupeko
