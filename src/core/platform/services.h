// SPDX-License-Identifier: GPL-3.0-or-later
// What the game asks of the platform besides widgets: message boxes, sound and
// the file chooser.
// Each has a Qt implementation and, in the tests, a recording one.
#pragma once

#include <string>

namespace marupeko {

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // A plain modal message box with one OK button; returns when dismissed.
  virtual void ShowMessage(const std::string& text) = 0;
  // A modal box with two buttons, `yes` the default: true for `yes`. A
  // service with no such box shows the text and answers no.
  virtual bool Ask(const std::string& text, const std::string& /*yes*/, const std::string& /*no*/) {
    ShowMessage(text);
    return false;
  }
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Prepares footstep `slot` (0 or 1) from a WAV file. False when the file is
  // missing or not a WAV that can be played; a missing audio device is not
  // a failure: playing is then silent.
  virtual bool Open(int slot, const std::string& path) = 0;
  virtual void Play(int slot) = 0;
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // Asks the player for a character file, modal: the chooser opens in
  // `folder` and offers `previous` (a path, or empty) again. Returns the
  // chosen file's path, or an empty string when the player cancels. The
  // working directory stays as it is.
  virtual std::string ChooseCharacterFile(const std::string& folder,
                                          const std::string& previous) = 0;
};

}  // namespace marupeko
