// The Qt side of the platform services: message boxes and footstep sounds.
#pragma once

#include <QSoundEffect>
#include <QUrl>
#include <memory>

#include "platform/services.h"

namespace marupeko {

class QtMessageBox : public MessageBoxService {
 public:
  void ShowMessage(const std::string& text) override;
};

// Footsteps through Qt Multimedia. Without an audio device the effects stay
// silent; nothing is reported, as nothing can be done about it.
class QtSound : public SoundService {
 public:
  bool Open(int slot, const std::string& path) override;
  void Play(int slot) override;

 private:
  QSoundEffect* Effect(int slot);

  QUrl sources_[2];
  std::unique_ptr<QSoundEffect> effects_[2];
};

}  // namespace marupeko
