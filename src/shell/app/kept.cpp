// SPDX-License-Identifier: GPL-3.0-or-later
// The player's set-up kept between runs: written whole on every change the
// player makes, and restored at start-up once the data files are loaded.
#include <algorithm>
#include <filesystem>

#include "core/race/roster.h"
#include "shell/app/main_window.h"
#include "shell/board/board_screen.h"
#include "shell/dialogs/registration.h"
#include "shell/platform/language.h"

namespace marupeko {

void TForm1::Keep() {
  if (kept_ == stored_) return;
  services_.settings.Write(kept_, stored_);  // a failure is a line on standard error
  stored_ = kept_;
}

void TForm1::Renamed(int player) {
  kept_.sides[std::size_t(player - 1)].name =
      board_->Race().State().templates[std::size_t(player - 1)].name;
  Keep();
}

void TForm1::ControllersChosen() {
  for (std::size_t i = 0; i < kPlayers; ++i)
    kept_.sides[i].control = board_->Race().State().players[i].control;
  Keep();
}

void TForm1::CharacterRegistered(int player, const std::string& path) {
  KeptSide& side = kept_.sides[std::size_t(player - 1)];
  side.character = std::filesystem::absolute(path).lexically_normal().string();
  side.missedStarts = 0;
  // The registration named the side after its character: a name typed
  // before it is no longer the side's.
  side.name.reset();
  Keep();
}

KeptRestored TForm1::RestoreKept(RaceData& loaded) {
  Game& game = board_->Race();
  KeptRestored told;
  for (std::size_t i = 0; i < kPlayers; ++i) {
    KeptSide& side = kept_.sides[i];
    if (!side.character) continue;
    const int player = int(i) + 1;
    const CharacterRegistration done = RegisterCharacterFile(game, *this, player, *side.character);
    if (done.registered) {
      side.missedStarts = 0;
      // The side has a character after all: its own file, if it was
      // missing or refused, no longer keeps the race from starting.
      auto& needed = loaded.neededForRace;
      const auto own = std::find(needed.begin(), needed.end(), kCharacterFiles[i]);
      if (own != needed.end()) {
        loaded.unavailable.push_back(*own);
        needed.erase(own);
      }
      continue;
    }
    const std::string line = (player == 1 ? SayText("messages", "\n　プレイヤー１：")
                                          : SayText("messages", "\n　プレイヤー２：")) +
                             *side.character;
    // A file that is not there may come back (a stick not plugged in): it
    // is skipped for this start, and forgotten only after a few in a row.
    // A file that is there but cannot be used is forgotten at once.
    if (done.load.status == LoadStatus::Missing && ++side.missedStarts < kForgetMissingAfter) {
      told.skipped += line;
      continue;
    }
    told.forgotten +=
        line +
        Say("messages", "（%1）").arg(FromUtf8(RegistrationFailureReason(done.load))).toStdString();
    side.character.reset();
    side.missedStarts = 0;
  }
  // A registration names the side after its character: names come after.
  for (std::size_t i = 0; i < kPlayers; ++i) {
    const KeptSide& side = kept_.sides[i];
    if (side.name) Rename(game, int(i), *side.name);
    if (side.control) SetControl(game, int(i), *side.control);
  }
  Keep();
  return told;
}

}  // namespace marupeko
