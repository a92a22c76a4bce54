// SPDX-License-Identifier: GPL-3.0-or-later
// The core's own words in each language: every English text exists where the
// Japanese does, carries the same placeholders and no Japanese, and the
// rules speak the chosen language.
#include <gtest/gtest.h>

#include <string>

#include "core/data/fault.h"
#include "core/data/image_archive.h"
#include "core/data/square_kinds.h"
#include "core/data/words.h"
#include "core/race/landing.h"

namespace marupeko {
namespace {

// Back to the default whatever a test chose, so other tests see Japanese.
struct LanguageGuard {
  explicit LanguageGuard(Language l) { SetLanguage(l); }
  ~LanguageGuard() { SetLanguage(Language::Japanese); }
};

bool HasJapanese(const std::string& s) {
  // Every Japanese character in UTF-8 starts with a lead byte of E3 to E9 or
  // EF (full-width forms).
  for (unsigned char c : s)
    if ((c >= 0xE3 && c <= 0xE9) || c == 0xEF) return true;
  return false;
}

TEST(Words, EveryEnglishTextMatchesItsJapanese) {
  for (int i = 0; i < int(Word::Count); ++i) {
    const std::string ja = Text(Word(i), Language::Japanese);
    const std::string en = Text(Word(i), Language::English);
    SCOPED_TRACE(std::to_string(i) + ": " + ja + " / " + en);
    EXPECT_FALSE(HasJapanese(en));
    // English says a result in its first mark alone.
    if (Word(i) != Word::WinMark2 && Word(i) != Word::LossMark2) {
      EXPECT_EQ(ja.empty(), en.empty());
    }
    for (const char* key : {"{n}", "{file}"})
      EXPECT_EQ(ja.find(key) == std::string::npos, en.find(key) == std::string::npos) << key;
  }
}

TEST(Words, TheRulesSpeakTheChosenLanguage) {
  EXPECT_EQ(CurrentLanguage(), Language::Japanese) << "Japanese until the shell chooses";
  Square back, normal;
  back.kind = SquareKind::Back;
  back.value = 3;
  normal.kind = SquareKind::Normal;
  EXPECT_EQ(LandingMessage(back), "3 マス戻る");
  EXPECT_EQ(FaultReason(Fault::TooLarge), "ファイルが大きすぎます（64MB まで）");
  {
    LanguageGuard english(Language::English);
    EXPECT_EQ(LandingMessage(back), "Back 3");
    EXPECT_EQ(LandingMessage(normal), "");
    EXPECT_EQ(FaultReason(Fault::TooLarge), "the file is too large (up to 64 MB)");
    EXPECT_EQ(RefusalMessage("a.ycd"), "a.ycd holds data this game cannot use.");
  }
  EXPECT_EQ(RefusalMessage("a.ycd"), "a.ycdはこのゲームには使えないデータです｡");
}

// Each key is filled once, from the word's own text: a value the other side
// sent that holds a key stays as it came.
TEST(Words, KeysAreFilledFromTheWordsOwnText) {
  SetLanguage(Language::English);
  EXPECT_EQ(TextWith(Word::NetVersionsDiffer, {{"mine", "{theirs}"}, {"theirs", "2.0"}}),
            "The games' versions differ (this one {theirs}, the other 2.0)");
  EXPECT_EQ(TextWith(Word::NetSplit, "turn", "12"), "The two races went different ways at turn 12");
  SetLanguage(Language::Japanese);
  EXPECT_EQ(TextWith(Word::NetSplit, "turn", "12"), "12 ターン目で二台のレースが食い違いました");
}

}  // namespace
}  // namespace marupeko
