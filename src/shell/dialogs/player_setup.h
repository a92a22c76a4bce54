// SPDX-License-Identifier: GPL-3.0-or-later
// Panel12, the player setup panel: person or computer for each side, and
// each character's display name. Opened from the title; while it is open the
// menu's switchable commands are off. What it changes goes into the core's
// roster (core/race/roster.h).
#pragma once

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "core/race/game.h"
#include "shell/dialogs/name_editor.h"
#include "shell/dialogs/panel_host.h"
#include "shell/platform/widgets.h"

namespace marupeko {

class PlayerSetupPanel : public Panel {
 public:
  PlayerSetupPanel(QWidget* parent, Game& game, PanelHost& host);

  // Menu "プレイヤー登録": places, fills and shows the panel.
  void K8Click();
  // "名前の変更" of player 1 and player 2: the name editor opens.
  void Button2Click() { StartRename(0); }
  void Button3Click() { StartRename(1); }
  // Enter in a name editor: the text becomes the name.
  void NameEdit1Char(TEditOr*) { FinishRename(0); }
  void NameEdit2Char(TEditOr*) { FinishRename(1); }
  // "OK": stores the controller choices and closes the panel.
  void Button4Click();

  struct Side {
    QGroupBox* group = nullptr;        // GroupBox1, GroupBox2
    QRadioButton* computer = nullptr;  // RadioButton1, RadioButton3
    QRadioButton* person = nullptr;    // RadioButton2, RadioButton4
    QPushButton* rename = nullptr;     // Button2, Button3
    TEditOr* nameEdit = nullptr;       // NameEdit1, NameEdit2
  };
  const Side& Player(int index) const { return sides_[std::size_t(index)]; }
  QPushButton* Button4 = nullptr;

 private:
  void StartRename(int index);
  void FinishRename(int index);

  Game& game_;
  PanelHost& host_;
  std::array<Side, 2> sides_;
};

}  // namespace marupeko
