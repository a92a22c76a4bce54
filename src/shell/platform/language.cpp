// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/platform/language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <vector>

namespace marupeko {
namespace {

// A phrase kept on its object, by part: the context and the Japanese.
const char* PartProperty(TextPart part) {
  // Each part has its own property name, so one object can keep a phrase for several parts at
  // once.
  switch (part) {
    case TextPart::Text:
      return "marupekoText";
    case TextPart::Title:
      return "marupekoTitle";
    case TextPart::AccessibleName:
      return "marupekoAccessibleName";
    case TextPart::AccessibleDescription:
      return "marupekoAccessibleDescription";
  }
  return "";
}

// The parts WordAgain goes through on each object.
constexpr TextPart kParts[] = {TextPart::Text, TextPart::Title, TextPart::AccessibleName,
                               TextPart::AccessibleDescription};

// The setter is chosen by the object's type. For Text, an object of none of the listed types is
// left unchanged.
void Apply(QObject* target, TextPart part, const QString& text) {
  auto* widget = qobject_cast<QWidget*>(target);
  switch (part) {
    case TextPart::Text:
      if (auto* label = qobject_cast<QLabel*>(target)) {
        // A label placed by its top left corner sizes itself to its text.
        const bool sizesItself = label->size() == label->sizeHint();
        label->setText(text);
        if (sizesItself) label->adjustSize();
      } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
      } else if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
      } else if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(text);
      }
      return;
    case TextPart::Title:
      // A group box's title sits on its frame; any other widget gets a window title.
      if (auto* group = qobject_cast<QGroupBox*>(target))
        group->setTitle(text);
      else if (widget)
        widget->setWindowTitle(text);
      return;
    case TextPart::AccessibleName:
      if (widget) widget->setAccessibleName(text);
      return;
    case TextPart::AccessibleDescription:
      if (widget) widget->setAccessibleDescription(text);
      return;
  }
}

// QPointer becomes null when the owner is destroyed, so the followers of destroyed owners can be
// found and skipped.
struct Follower {
  QPointer<QObject> owner;
  std::function<void()> act;
};

std::vector<Follower>& Followers() {
  static std::vector<Follower> followers;
  return followers;
}

// The translators this process installed: the game's and Qt's own.
QTranslator* gameWords = nullptr;
QTranslator* qtWords = nullptr;

// Removes the translator from the application before deleting it. It does nothing on null, and the
// pointer is reset, so a second Drop does nothing either.
void Drop(QTranslator*& translator) {
  if (!translator) return;
  QCoreApplication::removeTranslator(translator);
  delete translator;
  translator = nullptr;
}

void WordAgain(QObject* object) {
  for (TextPart part : kParts) {
    const QStringList phrase = object->property(PartProperty(part)).toStringList();
    // Only objects given a phrase through Wording hold the two-item list of context and Japanese.
    // The Japanese is translated again through whichever translators are installed now.
    if (phrase.size() == 2)
      Apply(object, part,
            QCoreApplication::translate(phrase[0].toUtf8().constData(),
                                        phrase[1].toUtf8().constData()));
  }
}

}  // namespace

// The Japanese is the source key: with no translator installed, Qt returns it unchanged, which is
// how the game shows Japanese.
QString Say(const char* context, const char* japanese) {
  return QCoreApplication::translate(context, japanese);
}

void Wording(QObject* target, Phrase phrase, TextPart part) {
  // The phrase is stored before it is applied, so a later ChooseLanguage can word the object
  // again.
  target->setProperty(PartProperty(part), QStringList{QString::fromUtf8(phrase.context),
                                                      QString::fromUtf8(phrase.japanese)});
  Apply(target, part, Say(phrase));
}

void OnLanguageChange(QObject* owner, std::function<void()> act) {
  // There is no removal: entries go only once their owner is destroyed, pruned in ChooseLanguage.
  Followers().push_back({owner, std::move(act)});
}

const char* LanguageCode(Language language) {
  // Any language other than English gives "ja".
  return language == Language::English ? "en" : "ja";
}

std::optional<Language> LanguageFromCode(std::string_view code) {
  // Matched exactly and case-sensitively: "EN" gives no language.
  if (code == "ja") return Language::Japanese;
  if (code == "en") return Language::English;
  return std::nullopt;
}

QString TranslationsFolder() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QString installed = program.absoluteFilePath("../share/marupeko/translations");
  // The installed layout beside the program comes first, else a translations folder one level up.
  if (QDir(installed).exists()) return QDir::cleanPath(installed);
  return QDir::cleanPath(program.absoluteFilePath("../translations"));
}

namespace {
// Loads the translation `name` from `folder` and installs it; null when it
// is not there.
QTranslator* Install(const QString& name, const QString& folder) {
  auto* words = new QTranslator;
  if (!words->load(name, folder)) {
    delete words;
    return nullptr;
  }
  QCoreApplication::installTranslator(words);
  return words;
}
}  // namespace

bool ChooseLanguage(Language language) {
  const QString code = LanguageCode(language);
  // Both translators are dropped first, so at most one set of words is ever installed.
  Drop(gameWords);
  Drop(qtWords);
  bool loaded = true;
  if (language != Language::Japanese) {
    const QString folder = TranslationsFolder();
    gameWords = Install("marupeko_" + code, folder);
    // Missing game words fall back to Japanese and make the call return false.
    if (!gameWords) {
      std::fprintf(stderr,
                   "marupeko: the game's words in %s are not there (marupeko_%s.qm in %s)\n",
                   qPrintable(code), qPrintable(code), qPrintable(folder));
      language = Language::Japanese;
      loaded = false;
    }
  }
  // Qt speaks English by itself.
  if (language == Language::Japanese) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    qtWords = Install("qtbase_ja", folder);
    // Missing Qt words only print a warning: the result stays true.
    if (!qtWords)
      std::fprintf(stderr,
                   "marupeko: Qt's own words in ja are not installed (qtbase_ja.qm in %s)\n",
                   qPrintable(folder));
  }
  SetLanguage(language);
  // Every top-level window and all of its descendants are worded again.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    WordAgain(window);
    for (QObject* object : window->findChildren<QObject*>()) WordAgain(object);
  }
  auto& followers = Followers();
  std::erase_if(followers, [](const Follower& f) { return f.owner.isNull(); });
  // A callback may add followers: walk a copy.
  const std::vector<Follower> now = followers;
  for (const Follower& f : now)
    if (!f.owner.isNull()) f.act();
  return loaded;
}

}  // namespace marupeko
