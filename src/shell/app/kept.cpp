// SPDX-License-Identifier: GPL-3.0-or-later
// The player's set-up kept between runs: written whole on every change the
// player makes, and restored at start-up once the data files are loaded.
#include <algorithm>
#include <filesystem>

#include "core/race/roster.h"
#include "shell/app/main_window.h"
#include "shell/dialogs/registration.h"

namespace marupeko {

void TForm1::Keep() {
  if (kept_ == stored_) return;
  services_.settings.Write(kept_);  // a failure is a line on standard error
  stored_ = kept_;
}

void TForm1::Renamed(int player) {
  kept_.sides[std::size_t(player - 1)].name =
      game_->State().templates[std::size_t(player - 1)].name;
  Keep();
}

void TForm1::ControllersChosen() {
  for (std::size_t i = 0; i < kPlayers; ++i)
    kept_.sides[i].control = game_->State().players[i].control;
  Keep();
}

void TForm1::CharacterRegistered(int player, const std::string& path) {
  KeptSide& side = kept_.sides[std::size_t(player - 1)];
  side.character = std::filesystem::absolute(path).lexically_normal().string();
  // The registration named the side after its character: a name typed
  // before it is no longer the side's.
  side.name.reset();
  Keep();
}

std::string TForm1::RestoreKept(RaceData& loaded) {
  std::string forgotten;
  for (std::size_t i = 0; i < kPlayers; ++i) {
    KeptSide& side = kept_.sides[i];
    if (!side.character) continue;
    const int player = int(i) + 1;
    const CharacterRegistration done =
        RegisterCharacterFile(*game_, *this, player, *side.character);
    if (done.registered) {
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
    forgotten += "\n　プレイヤー" + std::string(player == 1 ? "１" : "２") + "：" +
                 *side.character + "（" + RegistrationFailureReason(done.load) + "）";
    side.character.reset();
  }
  // A registration names the side after its character: names come after.
  for (std::size_t i = 0; i < kPlayers; ++i) {
    const KeptSide& side = kept_.sides[i];
    if (side.name) Rename(*game_, int(i), *side.name);
    if (side.control) SetControl(*game_, int(i), *side.control);
  }
  Keep();
  return forgotten;
}

}  // namespace marupeko
