// The sound module: footsteps through Qt Multimedia's QSoundEffect.
#include <QSoundEffect>
#include <QUrl>
#include <memory>

#include "platform/footstep_backend.h"

namespace marupeko {
namespace {

class SoundEffectBackend : public FootstepBackend {
 public:
  void SetSource(int slot, const char* absolutePath) override {
    if (slot < 0 || slot > 1) return;
    effects_[slot] = std::make_unique<QSoundEffect>();
    effects_[slot]->setSource(QUrl::fromLocalFile(QString::fromUtf8(absolutePath)));
  }
  // Without an audio device the effect stays silent; nothing else happens.
  void Play(int slot) override {
    if (slot >= 0 && slot <= 1 && effects_[slot]) effects_[slot]->play();
  }

 private:
  std::unique_ptr<QSoundEffect> effects_[2];
};

}  // namespace
}  // namespace marupeko

extern "C" Q_DECL_EXPORT marupeko::FootstepBackend* marupeko_create_footstep_backend() {
  return new marupeko::SoundEffectBackend;
}
