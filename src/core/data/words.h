// SPDX-License-Identifier: GPL-3.0-or-later
// The words the core itself makes for the player to read: the log's lines,
// the readers' refusal reasons and the result marks, in each language the
// game speaks. The shell chooses the language (Japanese unless told
// otherwise) and translates the windows' words itself; the core's rules
// link no GUI library, so their words live here, one row per id.
#pragma once

#include <string>

namespace marupeko {

enum class Language { Japanese, English };

enum class Word {
  None,  // the empty text: a square whose landing writes no line
  // The log's lines on landing, "{n}" standing for the square's value.
  SquareBack,
  SquareStamina,
  SquareSlot,
  SquareRest,
  SquareAdvance,
  SquareGoal,
  HungerLine,
  GoalLine,
  EndLine,
  // The result marks, drawn one above the other beside each portrait.
  WinMark1,
  WinMark2,
  LossMark1,
  LossMark2,
  // Why a data file is refused.
  FaultNotAFile,
  FaultUnreadable,
  FaultTooLarge,  // "{n}": the largest size in MB
  FaultCutShort,
  FaultWrongHeader,
  FaultTooManyImages,
  FaultWrongImageSize,
  FaultImagesTooLarge,
  FaultRegionsOverlap,
  FaultRegionsApart,
  FaultSheet,
  FaultCharacterValues,
  FaultTooManySquares,
  FaultSquareValue,
  FaultUnplayable,
  Refused,  // "{file}": the refused file's name
  Count,
};

// The language the core's words are given in; Japanese until the shell
// chooses. One per process: the game shows one language at a time.
void SetLanguage(Language language);
Language CurrentLanguage();

// `word` in `language`, or in the current language.
const char* Text(Word word, Language language);
const char* Text(Word word);

// `word` with its first "{key}" replaced by `value`.
std::string TextWith(Word word, const char* key, const std::string& value);

}  // namespace marupeko
