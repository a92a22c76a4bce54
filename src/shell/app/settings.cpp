// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>

#include "core/race/player_record.h"

namespace marupeko {
namespace {

// The file's keys: fastPlay and muted, then player1/name, player1/controller,
// player1/character, player1/missedStarts and the same for player2.
QString SideKey(std::size_t side, const char* key) {
  return QString("player%1/%2").arg(side + 1).arg(key);
}

// Reads one value at a time: a value the game cannot use is left out, with a
// line naming it on standard error.
class ValueReader {
 public:
  ValueReader(QSettings& settings, const std::string& file) : settings_(settings), file_(file) {}

  std::optional<QString> Text(const QString& key) {
    if (!settings_.contains(key)) return std::nullopt;
    const QVariant value = settings_.value(key);
    if (value.typeId() != QMetaType::QString) return Ignore(key, "is not text");
    return value.toString();
  }
  std::optional<bool> Flag(const QString& key) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    if (*text == "true") return true;
    if (*text == "false") return false;
    return Ignore(key, "is neither true nor false");
  }
  std::optional<std::int32_t> Controller(const QString& key) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    if (*text == "computer") return Control::Computer;
    if (*text == "person") return Control::Person;
    return Ignore(key, "is neither computer nor person");
  }
  std::optional<int> Count(const QString& key, int low, int high) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    bool whole = false;
    const int n = text->toInt(&whole, 10);
    if (!whole || n < low || n > high) {
      const std::string why =
          "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
      return Ignore(key, why.c_str());
    }
    return n;
  }
  std::optional<std::string> Path(const QString& key) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    const std::string path = text->toStdString();
    if (!std::filesystem::path(path).is_absolute()) return Ignore(key, "is not an absolute path");
    return path;
  }

 private:
  std::nullopt_t Ignore(const QString& key, const char* why) {
    std::fprintf(stderr, "marupeko: %s: %s %s; it is ignored\n", file_.c_str(),
                 key.toUtf8().constData(), why);
    return std::nullopt;
  }

  QSettings& settings_;
  const std::string& file_;
};

}  // namespace

SettingsStore SettingsStore::ForUser() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return SettingsStore((folder + "/marupeko/marupeko.conf").toStdString());
}

KeptSettings SettingsStore::Read() const {
  KeptSettings kept;
  if (!Remembers()) return kept;
  QSettings settings(QString::fromStdString(file_), QSettings::IniFormat);
  if (settings.status() == QSettings::AccessError) {
    std::fprintf(stderr, "marupeko: %s cannot be read; the game starts without what it kept\n",
                 file_.c_str());
    return kept;
  }
  if (settings.status() == QSettings::FormatError)
    std::fprintf(stderr, "marupeko: %s: lines that are not settings are ignored\n", file_.c_str());
  ValueReader read(settings, file_);
  kept.fastPlay = read.Flag("fastPlay").value_or(false);
  kept.muted = read.Flag("muted").value_or(false);
  for (std::size_t i = 0; i < 2; ++i) {
    KeptSide& side = kept.sides[i];
    if (const auto name = read.Text(SideKey(i, "name"))) side.name = name->toStdString();
    side.control = read.Controller(SideKey(i, "controller"));
    side.character = read.Path(SideKey(i, "character"));
    if (side.character)
      side.missedStarts =
          read.Count(SideKey(i, "missedStarts"), 1, kForgetMissingAfter - 1).value_or(0);
  }
  return kept;
}

bool SettingsStore::Write(const KeptSettings& kept) const {
  if (!Remembers()) return true;
  QSettings settings(QString::fromStdString(file_), QSettings::IniFormat);
  settings.clear();
  settings.setValue("fastPlay", kept.fastPlay ? "true" : "false");
  settings.setValue("muted", kept.muted ? "true" : "false");
  for (std::size_t i = 0; i < 2; ++i) {
    const KeptSide& side = kept.sides[i];
    if (side.name) settings.setValue(SideKey(i, "name"), QString::fromStdString(*side.name));
    if (side.control)
      settings.setValue(SideKey(i, "controller"),
                        *side.control == Control::Computer ? "computer" : "person");
    if (side.character)
      settings.setValue(SideKey(i, "character"), QString::fromStdString(*side.character));
    if (side.character && side.missedStarts > 0)
      settings.setValue(SideKey(i, "missedStarts"), QString::number(side.missedStarts));
  }
  settings.sync();
  if (settings.status() == QSettings::AccessError) {
    std::fprintf(stderr, "marupeko: %s cannot be written; what changed is not kept\n",
                 file_.c_str());
    return false;
  }
  return true;
}

}  // namespace marupeko
