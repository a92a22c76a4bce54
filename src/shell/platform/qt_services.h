// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt side of the platform services: message boxes and footstep sounds.
#pragma once

#include <QDialog>
#include <QLibrary>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "core/data/wav.h"
#include "core/platform/services.h"
#include "shell/sound/footstep_backend.h"

namespace marupeko {

// No message box is wider than this: the game window's client area.
inline constexpr int kMaxMessageBoxWidth = 490;

// The game's message box, not yet shown: `text`, wrapped to fit
// kMaxMessageBoxWidth, an optional icon and one OK button, captioned with the
// application's name and centred on the screen. With a `parent` (the game
// window) it belongs to that window, so that a compositor that places windows
// itself, as on Wayland, puts it over the game.
std::unique_ptr<QDialog> BuildMessageBox(const std::string& text,
                                         QMessageBox::Icon icon = QMessageBox::NoIcon,
                                         QWidget* parent = nullptr);

class QtMessageBox : public MessageBoxService {
 public:
  // The window the boxes belong to, once there is one.
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& text) override;
  bool Ask(const std::string& text, const std::string& yes, const std::string& no) override;

 private:
  QPointer<QWidget> parent_;
};

// Footsteps through the sound server's own client library, in the sound
// module beside the game. The files are read at once; the module is loaded a
// moment later from the event loop, and looks for the sound server and opens
// its stream from a thread of its own, so that a slow or stalled server never
// holds up the game. A footstep asked for while there is no stream is
// dropped, and the server looked for again, at most every few seconds.
// Without the module or a sound server the footsteps are silent; nothing is
// reported, as nothing can be done about it.
class QtSound : public SoundService {
 public:
  // `moduleDir`: where the sound module is; empty for beside the game.
  explicit QtSound(QString moduleDir = {});
  bool ModuleLoaded() const { return backend_ != nullptr; }
  bool Open(int slot, const std::string& path) override;
  void Play(int slot) override;

 private:
  // Loads the module, once, and starts its stream.
  void LoadModule();

  // Members go in the reverse of this order: the pending load first, then
  // the backend, then the module that holds the backend's code.
  std::optional<WavSound> sounds_[2];
  QString moduleDir_;
  bool tried_ = false;
  std::unique_ptr<QLibrary> module_;
  std::unique_ptr<FootstepBackend> backend_;
  QObject context_;  // ends the pending load with the object
};

// The character file chooser: Qt's own file dialog, so that it behaves the
// same on every desktop.
class QtFileChooser : public FileChooser {
 public:
  std::string ChooseCharacterFile(const std::string& folder, const std::string& previous) override;
};

}  // namespace marupeko
