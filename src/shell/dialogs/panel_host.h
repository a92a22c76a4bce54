// SPDX-License-Identifier: GPL-3.0-or-later
// What the setup panels ask of the main window they open over. The window
// implements it; the panels never see the window's class.
#pragma once

#include <QSize>
#include <string>

#include "core/data/image_archive.h"

namespace marupeko {

class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // Frame, caption and menu bar included: the panels are placed on it.
  virtual QSize OuterSize() const = 0;
  // The six commands a panel switches off while it is open.
  virtual void EnableMenus(bool enable) = 0;
  // The loading panel and its bar, up while a character file is read.
  virtual void ShowLoading(bool show) = 0;
  virtual void StepProgress(int entry, int count) = 0;
  virtual void SetProgress(int position) = 0;
  // Side `index` (0 or 1) shows `archive`'s sprites and portraits from now
  // on; the archive's pixels are taken.
  virtual void TakeCharacterPictures(int index, ArchiveReadResult& archive) = 0;
  // The folder the game started in, where the chooser opens.
  virtual std::string StartFolder() const = 0;
  // What the player changed through a panel, once the roster holds it:
  // `player` (1 or 2) renamed, the controllers chosen with OK, or `player`'s
  // character read from the file at `path`. The window keeps them.
  virtual void Renamed(int player) = 0;
  virtual void ControllersChosen() = 0;
  virtual void CharacterRegistered(int player, const std::string& path) = 0;
  // Side `index` plays the character file at `path` from now on.
  virtual void KeepCharacterFile(int /*index*/, const std::string& /*path*/) {}
};

}  // namespace marupeko
