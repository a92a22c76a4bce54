// SPDX-License-Identifier: GPL-3.0-or-later
// Panel11, the character registration panel: a player's character values,
// and another character file read for that player. Opened from the title;
// while it is open the menu's switchable commands are off. A new character
// goes into the core's roster (core/race/roster.h) only once its file has been
// read whole; a file that cannot be used changes nothing.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>
#include <string>

#include "core/data/character_file.h"
#include "core/platform/services.h"
#include "core/race/game.h"
#include "shell/dialogs/panel_host.h"
#include "shell/platform/widgets.h"

namespace marupeko {

// Why `load` could not be registered, in a few Japanese words: the file is
// not there, is no character file, or the reason it was refused.
std::string RegistrationFailureReason(const CharacterLoad& load);

// What the player is told when `fileName` could not be registered: the file,
// why, in Japanese, and that the current character stays.
std::string RegistrationFailureMessage(const std::string& fileName, const CharacterLoad& load);

// Reads the character file at `path` whole, the loading bar showing the read,
// and only when it can be used makes it `player`'s character (1 or 2), its
// pictures included: what "新たに読み込む" does with the file chosen.
struct CharacterRegistration {
  CharacterLoad load;  // why not, when not registered
  bool registered = false;
};
CharacterRegistration RegisterCharacterFile(Game& game, PanelHost& host, int player,
                                            const std::string& path);

class RegistrationPanel : public Panel {
 public:
  RegistrationPanel(QWidget* parent, Game& game, PanelHost& host, FileChooser& files,
                    MessageBoxService& messages);

  // "キャラ登録" → "プレイヤー１" (a third of the way down) and "プレイヤー２" (half-way).
  void K6Click() { Open(1, 3); }
  void K7Click() { Open(2, 2); }
  // Writes `player`'s character values (1 or 2); any other value writes the title only.
  void FillRegistrationPanel(int player);
  // "新たに読み込む": chooses a character file and reads it for the panel's player.
  void Button1Click();
  // "OK": closes the panel.
  void BitBtn1Click();

  // The player (1 or 2) the panel was last opened for.
  int Target() const { return target_; }

  // Label25 ... Label35.
  QLabel* Label(int n) const { return labels_[std::size_t(n - 25)]; }
  QPushButton* BitBtn1 = nullptr;
  QPushButton* Button1 = nullptr;

 private:
  void Open(int player, int heightDivisor);

  Game& game_;
  PanelHost& host_;
  FileChooser& files_;
  MessageBoxService& messages_;
  std::array<QLabel*, 11> labels_{};
  std::string previous_;  // the file chosen last, offered again
  int target_ = 1;        // the player (1 or 2) the panel was opened for
};

}  // namespace marupeko
