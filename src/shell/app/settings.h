// SPDX-License-Identifier: GPL-3.0-or-later
// What the game keeps between runs: fast play and mute, the language, each side's name and
// controller as set in the player setup panel, and each character file
// registered through "新たに読み込む" (with the starts it has been missing at). One file in the
// player's XDG config folder, read by Qt's settings; each change writes the values it changed. A
// store that is off reads and writes nothing: the game as started with --fresh.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/data/words.h"

namespace marupeko {

struct KeptSide {
  // As the player last left them in the player setup panel.
  std::optional<std::string> name;
  std::optional<std::int32_t> control;  // Control::Computer or Control::Person
  // The absolute path of the file registered last for this side.
  std::optional<std::string> character;
  // The starts in a row at which that file was not there (a stick not
  // plugged in): it is skipped for those starts and forgotten at the
  // kForgetMissingAfter'th.
  int missedStarts = 0;
  bool operator==(const KeptSide&) const = default;
};

inline constexpr int kForgetMissingAfter = 3;

// What the start-up message says of the kept character files: each one not
// there this time (still kept), each one forgotten, a line each.
struct KeptRestored {
  std::string skipped;
  std::string forgotten;
};

// How races over a network are played here: set in the file by hand, never
// written by the game.
struct NetSettings {
  int port = 7637;  // the port a host waits on, and a typed address without one goes to
  std::string broadcast = "255.255.255.255";  // where a host announces itself
  std::string listen;                         // the address a host waits on; empty: every one
  int dropWaitSeconds = 180;  // a dropped link waited for before the race may be ended
  bool operator==(const NetSettings&) const = default;
};

struct KeptSettings {
  bool fastPlay = false;
  bool muted = false;
  Language language = Language::Japanese;  // chosen by L or --language
  std::array<KeptSide, 2> sides;           // player 1, player 2
  NetSettings net;
  bool operator==(const KeptSettings&) const = default;
};

class SettingsStore {
 public:
  // The player's own file: marupeko/marupeko.conf in $XDG_CONFIG_HOME
  // (~/.config when it is not set), as the environment says at this call.
  static SettingsStore ForUser();
  // Reads nothing and writes nothing: --fresh, or a run that must leave the
  // player's set-up alone.
  static SettingsStore Off() { return SettingsStore(); }
  explicit SettingsStore(std::string file) : file_(std::move(file)) {}

  // False for a store that is off: nothing of this run is kept.
  bool Remembers() const { return !file_.empty(); }
  const std::string& File() const { return file_; }

  // What the file holds. A file that cannot be read (also one that is not a
  // regular file, or over a megabyte: never opened), and each value of the
  // wrong type or out of range, is left out with one line on standard error;
  // a name too long is cut, with a line; no file at all is nothing kept,
  // silently.
  KeptSettings Read() const;
  // Writes the values of `kept` that differ from `before` (what this run
  // read or last wrote) into the file as it is now, which a new file
  // replaces once complete: another copy's changes stay. False, with a line
  // on standard error, when it could not.
  bool Write(const KeptSettings& kept, const KeptSettings& before) const;

 private:
  SettingsStore() = default;
  std::string file_;
};

}  // namespace marupeko
