// SPDX-License-Identifier: GPL-3.0-or-later
// A character's numbers and lines of speech, stored inside its .ycd archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/result.h"

namespace marupeko {

inline constexpr int kSpeechSlots = 7;
inline constexpr std::size_t kSpeechField = 150;
inline constexpr std::size_t kSheetFixedBytes = 24;
inline constexpr std::size_t kSheetOffsetField = 50;  // file offset of the sheet's offset
// The optional English lines follow the sheet's own: this tag, a count and
// that many lines. A reader that knows nothing of them reads them as bytes
// after the file's last part, which every reader allows.
inline constexpr std::uint8_t kEnglishLinesTag[4] = {'E', 'N', 'G', 'L'};
inline constexpr std::size_t kEnglishLinesFixedBytes = 8;

struct CharacterSheet {
  std::int32_t stamina = 0;
  std::int32_t stepSound = 0;      // 1 or 2 plays a footstep; anything else walks silently
  std::int32_t arrowRow = 0;       // 0 top .. 2 bottom
  std::int32_t spinInterval = 0;   // milliseconds between reel moves
  std::int32_t spinStep = 0;       // pixels per reel move
  std::int32_t lineCount = 0;      // as the file says
  std::vector<std::string> lines;  // UTF-8; at most kSpeechSlots are read
  int unterminatedLines = 0;       // lines that filled their field without a NUL
  // Line k's English, shown in its place when the player chose English;
  // none: the character speaks its own lines in every language.
  std::vector<std::string> englishLines;
  bool englishBlock = false;  // the file has the English block, maybe of no lines
};

// Reads the sheet that the archive word at offset 50 points to.
Result<CharacterSheet> ReadCharacterSheet(ByteView file);

// The bytes of the file the sheet was read from: its numbers and its lines,
// the English ones included.
inline std::size_t SheetBytes(const CharacterSheet& sheet) {
  return kSheetFixedBytes + kSpeechField * sheet.lines.size() +
         (sheet.englishBlock ? kEnglishLinesFixedBytes + kSpeechField * sheet.englishLines.size()
                             : 0);
}

// lineCount is written as lines.size(); at most seven lines of 149 bytes,
// and as many English lines after them when there are any.
Result<Bytes> EncodeCharacterSheet(const CharacterSheet& sheet);

struct SheetProblem {
  bool blocking;  // true: the game refuses the character; false: a note
  std::string text;
};

// The person model that the simulator plays and the authoring tool's check
// notes: a person presses a quarter of a second after seeing a digit, so
// can aim only where the digit the arrow will take stays in view that long
// before the press must land. A digit stays in each cell of the reel (30
// rows, `step` rows every `interval` ms) DigitStayMs; the arrow on the top
// row takes the digit still sliding in, seen only from the move after the
// one before it came in, so it has one interval less.
inline constexpr int kPersonReactionMs = 250;
inline double DigitStayMs(std::int32_t interval, std::int32_t step) {
  return step > 0 && interval > 0 ? 30.0 * interval / step : 0;
}
inline bool PersonCanAim(std::int32_t interval, std::int32_t step, std::int32_t arrowRow) {
  const double inView = DigitStayMs(interval, step) - (arrowRow == 0 ? interval : 0);
  return step > 0 && interval > 0 && inView >= kPersonReactionMs;
}

// Values the game cannot play (blocking) and values that are probably not
// what the maker meant (notes).
std::vector<SheetProblem> SheetPlayProblems(const CharacterSheet& sheet);

}  // namespace marupeko
