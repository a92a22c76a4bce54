// SPDX-License-Identifier: GPL-3.0-or-later
// The language the game's windows speak: Japanese as designed, whatever the
// system's locale, or English when the player chooses it (the L key,
// --language, the kept settings). A change applies at once: every text given
// through Wording is worded again, and what the windows make from the race's
// state is made again by the callbacks given to OnLanguageChange.
//
// The windows' texts are Japanese in the sources and translated through Qt's
// own system: lupdate finds them in the calls of Say and Words (aliases of
// its `translate`), the English is in translations/marupeko_en.ts and the
// build makes the .qm the game loads.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/words.h"

namespace marupeko {

// A Japanese text of the windows with the context its translation is under.
struct Phrase {
  const char* context;
  const char* japanese;
};
constexpr Phrase Words(const char* context, const char* japanese) {
  return {context, japanese};
}

// The phrase in the chosen language.
QString Say(const char* context, const char* japanese);
inline QString Say(Phrase phrase) {
  return Say(phrase.context, phrase.japanese);
}

// The same, as the game's UTF-8 text.
inline std::string SayText(const char* context, const char* japanese) {
  return Say(context, japanese).toStdString();
}

// Which text of an object a phrase gives.
enum class TextPart { Text, Title, AccessibleName, AccessibleDescription };

// Gives `target`'s `part` the phrase now and at each change of language.
// Text is a label's (sized again when it sizes itself), a button's, an
// action's or a menu's title; Title a group box's title or a window's.
void Wording(QObject* target, Phrase phrase, TextPart part = TextPart::Text);

// `act` runs at each change of language while `owner` lives.
void OnLanguageChange(QObject* owner, std::function<void()> act);

// "ja" or "en", and back; nothing for any other code.
const char* LanguageCode(Language language);
std::optional<Language> LanguageFromCode(std::string_view code);

// Where the game's translations are: translations beside the installed data
// (../share/marupeko/translations from the program's folder), or, in the
// build, translations in the build's top folder.
QString TranslationsFolder();

// Chooses the language of the whole game: the core's words, Qt's own (the
// file dialog's buttons, a box's standard buttons) and the windows'. Every
// Wording and OnLanguageChange is applied again. False, with a line on
// standard error, when the translation is not there: the windows then stay
// in Japanese, and the core's words too.
bool ChooseLanguage(Language language);

}  // namespace marupeko
