// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>

#include "core/data/file_io.h"
#include "core/race/player_record.h"
#include "core/race/roster.h"

namespace marupeko {
namespace {

// The game writes a few hundred bytes; a larger file is no file of its own.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

// Why `file` is not to be opened as settings, or nothing when it may (also
// when there is none). Qt's settings would open a named pipe and wait for a
// writer for ever, and read a file of any size whole.
std::optional<std::string> NotSettings(const std::string& file) {
  // Reads at most kMaxSettingsBytes. A missing file passes, because QSettings then reads nothing
  // and creates the file when it writes.
  const FileReadResult read = ReadWholeFile(file, kMaxSettingsBytes);
  switch (read.status) {
    case FileReadStatus::Ok:
    case FileReadStatus::Missing:
      return std::nullopt;
    case FileReadStatus::NotAFile:
      return "is " + read.problem;
    case FileReadStatus::Unreadable:
      return read.problem;
    case FileReadStatus::TooLarge:
      return "is larger than " + std::to_string(kMaxSettingsBytes) + " bytes";
  }
  // Reached only for a status outside the listed cases; the file is then let through.
  return std::nullopt;
}

// The file's keys: fastPlay, muted and language, then player1/name, player1/controller,
// player1/character, player1/missedStarts and the same for player2.
QString SideKey(std::size_t side, const char* key) {
  // For example, side 0 and "name" give "player1/name", and side 1 gives "player2/name".
  return QString("player%1/%2").arg(side + 1).arg(key);
}

// Reads one value at a time: a value the game cannot use is left out, with a
// line naming it on standard error.
class ValueReader {
 public:
  // Only references are kept, so the settings and the file name must outlive the reader.
  ValueReader(QSettings& settings, const std::string& file) : settings_(settings), file_(file) {}

  // A name, cut to what a side's name can be.
  std::optional<std::string> Name(const QString& key) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    const std::string name = text->toStdString();
    std::string fits = FitName(name);
    // Sizes are compared in bytes; a name that was cut is still used, and only reported.
    if (fits.size() != name.size())
      Say(key, ("is longer than " + std::to_string(kMaxNameBytes) + " bytes; it is cut").c_str());
    return fits;
  }
  std::optional<QString> Text(const QString& key) {
    // An absent key gives no line on standard error; only a value that is present but unusable is
    // reported.
    if (!settings_.contains(key)) return std::nullopt;
    const QVariant value = settings_.value(key);
    // In the INI format a value holding commas reads as a list rather than text, so it is ignored
    // here.
    if (value.typeId() != QMetaType::QString) return Ignore(key, "is not text");
    return value.toString();
  }
  std::optional<bool> Flag(const QString& key) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    // Only the exact lowercase words count; "True" or "1" is ignored.
    if (*text == "true") return true;
    if (*text == "false") return false;
    return Ignore(key, "is neither true nor false");
  }
  std::optional<Language> Spoken(const QString& key) {
    const std::optional<QString> text = Text(key);
    if (!text) return std::nullopt;
    if (*text == "ja") return Language::Japanese;
    if (*text == "en") return Language::English;
    return Ignore(key, "is neither ja nor en");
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
    // For example, with 1 to 65535, "0", "8080x" and "70000" are all ignored, while "8080" gives
    // 8080.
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
    // A relative path is refused, so a character file never depends on the folder the game was
    // started from.
    if (!std::filesystem::path(path).is_absolute()) return Ignore(key, "is not an absolute path");
    return path;
  }

 private:
  // nullopt_t converts to every optional, so each reader can return Ignore whatever its value
  // type.
  std::nullopt_t Ignore(const QString& key, const char* why) {
    Say(key, (std::string(why) + "; it is ignored").c_str());
    return std::nullopt;
  }
  void Say(const QString& key, const char* what) {
    std::fprintf(stderr, "marupeko: %s: %s %s\n", PrintablePath(file_).c_str(),
                 PrintablePath(key.toStdString()).c_str(), what);
  }

  QSettings& settings_;
  const std::string& file_;
};

}  // namespace

SettingsStore SettingsStore::ForUser() {
  // The platform's generic configuration folder, with the game's own folder inside it.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return SettingsStore((folder + "/marupeko/marupeko.conf").toStdString());
}

KeptSettings SettingsStore::Read() const {
  KeptSettings kept;
  // A store that does not remember hands back the defaults and never touches a file.
  if (!Remembers()) return kept;
  const std::string shown = PrintablePath(file_);
  // Checked before QSettings opens the file, so it never opens a pipe or reads an oversized file.
  if (const std::optional<std::string> why = NotSettings(file_)) {
    std::fprintf(stderr, "marupeko: %s %s; the game starts without what it kept\n", shown.c_str(),
                 why->c_str());
    return kept;
  }
  QSettings settings(QString::fromStdString(file_), QSettings::IniFormat);
  ValueReader read(settings, file_);
  kept.fastPlay = read.Flag("fastPlay").value_or(false);
  kept.muted = read.Flag("muted").value_or(false);
  kept.language = read.Spoken("language").value_or(Language::Japanese);
  for (std::size_t i = 0; i < 2; ++i) {
    KeptSide& side = kept.sides[i];
    side.name = read.Name(SideKey(i, "name"));
    side.control = read.Controller(SideKey(i, "controller"));
    side.character = read.Path(SideKey(i, "character"));
    // missedStarts is read only beside a character; outside 1 to kForgetMissingAfter - 1 it falls
    // back to 0.
    if (side.character)
      side.missedStarts =
          read.Count(SideKey(i, "missedStarts"), 1, kForgetMissingAfter - 1).value_or(0);
  }
  // An absent or out-of-range port keeps KeptSettings' own default.
  kept.net.port = read.Count("net/port", 1, 65535).value_or(kept.net.port);
  kept.net.broadcast =
      read.Text("net/broadcast").value_or(QString::fromStdString(kept.net.broadcast)).toStdString();
  kept.net.listen = read.Text("net/listen").value_or(QString()).toStdString();
  kept.net.dropWaitSeconds =
      read.Count("net/dropWaitSeconds", 1, 24 * 60 * 60).value_or(kept.net.dropWaitSeconds);
  // Qt reads the file at the first value asked for: its status is known
  // only now.
  if (settings.status() == QSettings::AccessError) {
    std::fprintf(stderr, "marupeko: %s cannot be read; the game starts without what it kept\n",
                 shown.c_str());
    // Everything read so far is dropped, and the defaults are returned in its place.
    return KeptSettings{};
  }
  // On a format error the values that could be read are still used.
  if (settings.status() == QSettings::FormatError)
    std::fprintf(stderr, "marupeko: %s: lines that are not settings are ignored\n", shown.c_str());
  return kept;
}

// `before` is the set-up as it was read or last written; only keys whose value differs from it are
// touched.
bool SettingsStore::Write(const KeptSettings& kept, const KeptSettings& before) const {
  if (!Remembers()) return true;
  if (const std::optional<std::string> why = NotSettings(file_)) {
    std::fprintf(stderr, "marupeko: %s %s; what changed is not kept\n",
                 PrintablePath(file_).c_str(), why->c_str());
    return false;
  }
  // Only what changed: Qt's settings merge it into the file as it is now,
  // so what another copy of the game wrote since this one read it stays.
  QSettings settings(QString::fromStdString(file_), QSettings::IniFormat);
  const auto put = [&settings](const QString& key, const std::optional<QString>& now,
                               const std::optional<QString>& was) {
    // An unchanged value is left as the file has it; a value that became empty removes its key.
    if (now == was) return;
    if (now)
      settings.setValue(key, *now);
    else
      settings.remove(key);
  };
  const auto flag = [](bool on) { return std::optional<QString>(on ? "true" : "false"); };
  const auto text = [](const std::optional<std::string>& t) {
    return t ? std::optional(QString::fromStdString(*t)) : std::nullopt;
  };
  const auto missed = [](const KeptSide& k) {
    // For example, 2 missed starts with a character writes "2", while 0 or no character removes
    // the key.
    return k.character && k.missedStarts > 0 ? std::optional(QString::number(k.missedStarts))
                                             : std::nullopt;
  };
  const auto controller = [](const std::optional<std::int32_t>& c) {
    // Any controller other than Computer is written as "person".
    return c ? std::optional<QString>(*c == Control::Computer ? "computer" : "person")
             : std::nullopt;
  };
  put("fastPlay", flag(kept.fastPlay), flag(before.fastPlay));
  put("muted", flag(kept.muted), flag(before.muted));
  const auto spoken = [](Language l) {
    // Any language other than English is written as "ja".
    return std::optional<QString>(l == Language::English ? "en" : "ja");
  };
  put("language", spoken(kept.language), spoken(before.language));
  for (std::size_t i = 0; i < 2; ++i) {
    const KeptSide &side = kept.sides[i], &was = before.sides[i];
    put(SideKey(i, "name"), text(side.name), text(was.name));
    put(SideKey(i, "controller"), controller(side.control), controller(was.control));
    put(SideKey(i, "character"), text(side.character), text(was.character));
    put(SideKey(i, "missedStarts"), missed(side), missed(was));
  }
  settings.sync();
  // Write errors are only known once sync has run, so the status is checked after it.
  if (settings.status() == QSettings::AccessError) {
    std::fprintf(stderr, "marupeko: %s cannot be written; what changed is not kept\n",
                 PrintablePath(file_).c_str());
    return false;
  }
  return true;
}

}  // namespace marupeko
