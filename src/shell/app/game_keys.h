// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own keys, watched in every window of the game before any widget
// has them: F for fast play, M for the footsteps, L for the language
// (Japanese or English), F1 for the list of keys,
// F10 for the first menu, N to race over a network, and Return or Space to end the pause after a
// landing. A key held down acts once. In a name editor every key types.
#pragma once

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "core/platform/scheduler.h"
#include "shell/board/board_screen.h"

namespace marupeko {

class KeysWindow;

class GameKeys : public QObject {
 public:
  static constexpr int kFastRate = 4;

  // Watches the keys of every window from now on; `firstMenu` is the menu
  // F10 opens, `pace` the game clock fast play speeds up (none on a clock
  // without a wall clock behind it: fast play is then only shown). The menu
  // bar gets its keyboard look here.
  GameKeys(QMainWindow& window, QAction& firstMenu, BoardScreen& board, PacedScheduler* pace);

  bool FastPlay() const { return fastPlay_; }
  void SetFastPlay(bool on);
  bool Muted() const { return board_.Sound().muted; }
  void SetMuted(bool on);

  // Fast play or the footsteps were switched, by a key or by the window.
  std::function<void(bool on)> fastPlaySwitched;
  std::function<void(bool muted)> footstepsSwitched;
  // L: the other language, Japanese or English.
  std::function<void()> languageSwitched;
  // What F or M just did, in a few words, for the window to show briefly.
  std::function<void(const QString& what)> noted;
  // Return or Space while no widget takes them: true when they ended the
  // pause after a landing.
  std::function<bool()> onPauseKey;
  // False while fast play cannot be switched: a race over a network runs
  // at one pace on both machines.
  std::function<bool()> fastPlayAllowed;
  // N: the panel to race over a network.
  std::function<void()> networkAsked;
  // Escape: true when it ended a wait for the other machine.
  std::function<bool()> escapeKey;
  // P: the race pauses or goes on; false when there is none to pause.
  std::function<bool()> pauseSwitched;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A key as the window system gave it to one of the game's windows (before
  // any widget); `ours`: to the main window. True when the game took it.
  bool GameKey(const QKeyEvent& key, bool ours);
  void ShowKeys();

  QMainWindow& window_;
  QAction& firstMenu_;
  BoardScreen& board_;
  PacedScheduler* pace_;
  KeysWindow* keysWindow_ = nullptr;
  bool fastPlay_ = false;
  std::set<int> heldKeys_;  // pressed and not yet released: their repeats do nothing
  // When each key was last released, by the window system's clock: a press
  // at that same moment is the other half of a repeat, marked or not.
  std::map<int, std::uint64_t> releasedAt_;
};

}  // namespace marupeko
