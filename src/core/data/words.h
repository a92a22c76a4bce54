// SPDX-License-Identifier: GPL-3.0-or-later
// The words the core itself makes for the player to read: the log's lines,
// the readers' refusal reasons and the result marks, in each language the
// game speaks. The shell chooses the language (Japanese unless told
// otherwise) and translates the windows' words itself; the core's rules
// link no GUI library, so their words live here, one row per id.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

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
  // Why a race over a network cannot start or go on.
  NetVersionsDiffer,   // "{mine}", "{theirs}": the two games' versions
  NetProtocolDiffers,  // "{mine}", "{theirs}": the two protocols
  NetSameRole,         // both sides host, or both join
  NetFileRefused,      // "{why}": which file, and why
  NetDataDiffer,       // "{file}": the first file the two sides read apart
  NetRulesDiffer,      // "{version}": the version both say they are
  NetChanceBroken,     // a share that is not the one committed to
  NetBadPeer,          // "{why}": what did not read, or came out of turn
  NetSplit,            // "{turn}": the first turn the two races differ at
  NetOtherRefused,     // "{why}": the other side's own words
  NetOtherLeft,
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
// `word` with the first "{key}" of each pair replaced by its value.
std::string TextWith(Word word, std::initializer_list<std::pair<const char*, std::string>> values);

}  // namespace marupeko
