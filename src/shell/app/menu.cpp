// SPDX-License-Identifier: GPL-3.0-or-later
// Menu commands and the switch between the title and race screens.
#include "shell/app/game_keys.h"
#include "shell/app/main_window.h"
#include "shell/app/replay_desk.h"
#include "shell/board/board_screen.h"
#include "shell/dialogs/about.h"
#include "shell/dialogs/player_setup.h"
#include "shell/dialogs/registration.h"
#include "shell/platform/language.h"

namespace marupeko {

void TForm1::EnableMenus(bool enable) {
  for (QAction* a : {K2, K3, K4, K5, K8, Close1}) a->setEnabled(enable);
}

void TForm1::K2Click() {
  Resume();
  Game& game = board_->Race();
  if (desk_->Watching() && !desk_->Rewind()) {
    const bool only = desk_->WatchingOnly();
    StopWatching();
    if (only) close();
    return;
  }
  if (!game.CanStartRace()) {
    // Say why rather than do nothing: a player cannot tell otherwise.
    const RaceState& s = game.State();
    std::string text =
        SayText("messages", "レースを始められません。次のファイルがないか使えません。");
    if (!s.mapLoaded) text += std::string("\n　") + kBoardFile;
    for (std::size_t i = 0; i < 2; ++i)
      if (!s.sheetLoaded[i])
        text += std::string("\n　") + kCharacterFiles[i] +
                (i == 0 ? SayText("messages", "（プレイヤー１）")
                        : SayText("messages", "（プレイヤー２）"));
    if (!s.tilesLoaded) text += std::string("\n　") + kTileFile;
    services_.messages.ShowMessage(text);
    return;
  }
  Image4->hide();
  K4->setEnabled(false);
  K8->setEnabled(false);
  K3->setEnabled(true);
  K5->setEnabled(true);
  Close1->setEnabled(false);
  board_->ShowPanels(true);
  game.StartRace();
  K2->setEnabled(false);
  replayMark_->setVisible(desk_->Watching());
  replayMark_->raise();
}

void TForm1::K3Click() {
  Resume();
  if (net_) {
    EndNetwork();  // back here with the player's own set-up
    return;
  }
  if (desk_->WatchingOnly()) {
    // The window was opened to watch one replay: watching ends with it.
    board_->Race().LeaveRace();
    close();
    return;
  }
  board_->ShowPanels(false);
  board_->Race().LeaveRace();
  StopWatching();
  K2->setEnabled(true);
  K4->setEnabled(true);
  K8->setEnabled(true);
  K3->setEnabled(false);
  K5->setEnabled(false);
  Close1->setEnabled(true);
  Image4->show();
}

void TForm1::Close1Click() {
  close();
}

void TForm1::K6Click() {
  if (desk_->Watching()) return;  // a replay plays its own set-up
  Panel11->K6Click();
}

void TForm1::K7Click() {
  if (desk_->Watching()) return;  // a replay plays its own set-up
  Panel11->K7Click();
}

void TForm1::K8Click() {
  if (desk_->Watching()) return;  // a replay plays its own set-up
  Panel12->K8Click();
}

void TForm1::K10Click() {
  if (aboutWindow_) aboutWindow_->ShowPage(TForm5::kVersionPage);
}

void TForm1::K11Click() {
  if (aboutWindow_) aboutWindow_->ShowPage(TForm5::kTextPage);
}

void TForm1::StopWatching() {
  replayMark_->hide();
  if (!desk_->Stop()) return;
  // Fast play and mute as the player keeps them.
  keys_->SetFastPlay(kept_.fastPlay);
  keys_->SetMuted(kept_.muted);
}

}  // namespace marupeko
