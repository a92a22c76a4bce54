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

struct CharacterSheet {
  std::int32_t stamina = 0;
  std::int32_t stepSound = 0;      // 1 or 2 plays a footstep; anything else walks silently
  std::int32_t arrowRow = 0;       // 0 top .. 2 bottom
  std::int32_t spinInterval = 0;   // milliseconds between reel moves
  std::int32_t spinStep = 0;       // pixels per reel move
  std::int32_t lineCount = 0;      // as the file says
  std::vector<std::string> lines;  // UTF-8; at most kSpeechSlots are read
  int unterminatedLines = 0;       // lines that filled their field without a NUL
};

// Reads the sheet that the archive word at offset 50 points to.
Result<CharacterSheet> ReadCharacterSheet(ByteView file);

// The bytes of the file the sheet was read from: its numbers and its lines.
inline std::size_t SheetBytes(const CharacterSheet& sheet) {
  return kSheetFixedBytes + kSpeechField * sheet.lines.size();
}

// lineCount is written as lines.size(); at most seven lines of 149 bytes.
Result<Bytes> EncodeCharacterSheet(const CharacterSheet& sheet);

struct SheetProblem {
  bool blocking;  // true: the game refuses the character; false: a note
  std::string text;
};

// Values the game cannot play (blocking) and values that are probably not
// what the maker meant (notes).
std::vector<SheetProblem> SheetPlayProblems(const CharacterSheet& sheet);

}  // namespace marupeko
