// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module: both footsteps mixed into one stream through Qt
// Multimedia. A stream opened for each footstep would let the sound server
// drop its first or last milliseconds, which is most of a short footstep.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/footstep_backend.h"
#include "platform/footstep_mixer.h"

namespace marupeko {
namespace {

// How far the stream runs ahead of the game: a footstep is heard this much
// after it is asked for, and the game may stall this long without a gap.
constexpr int kStreamAheadMs = 80;

// The endless stream the sound system pulls from.
class MixerDevice : public QIODevice {
 public:
  MixerDevice(FootstepMixer& mixer, std::mutex& lock) : mixer_(mixer), lock_(lock) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return std::numeric_limits<qint32>::max(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const auto frameBytes = qint64(sizeof(std::int16_t)) * mixer_.Channels();
    const auto frames = std::size_t(maxSize / frameBytes);
    block_.resize(frames * std::size_t(mixer_.Channels()));
    {
      std::lock_guard<std::mutex> hold(lock_);
      mixer_.Render(block_.data(), frames);
    }
    std::memcpy(data, block_.data(), block_.size() * sizeof(std::int16_t));
    return qint64(frames) * frameBytes;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  FootstepMixer& mixer_;
  std::mutex& lock_;
  std::vector<std::int16_t> block_;
};

// Feeds the stream from a thread of its own, so that a window busy drawing
// does not leave the sound server without samples.
class StreamThread : public QThread {
 public:
  StreamThread(QAudioDevice output, QAudioFormat format, FootstepMixer& mixer, std::mutex& lock)
      : output_(std::move(output)), format_(std::move(format)), mixer_(mixer), lock_(lock) {}

 protected:
  void run() override {
    MixerDevice device(mixer_, lock_);
    // No read-ahead: a footstep goes out in the next block the sink asks for.
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QAudioSink sink(output_, format_);
    sink.setBufferSize(qsizetype(format_.bytesForDuration(kStreamAheadMs * 1000)));
    sink.start(&device);
    exec();
    sink.stop();
  }

 private:
  QAudioDevice output_;
  QAudioFormat format_;
  FootstepMixer& mixer_;
  std::mutex& lock_;
};

class StreamBackend : public FootstepBackend {
 public:
  ~StreamBackend() override {
    if (thread_) {
      thread_->quit();
      thread_->wait();
    }
  }

  void SetSound(int slot, const std::int16_t* samples, std::size_t count, int channels,
                int rate) override {
    if (slot < 0 || slot > 1 || mixer_) return;
    sounds_[slot] = Sound{std::vector<std::int16_t>(samples, samples + count), channels, rate};
  }

  void Start() override {
    if (mixer_) return;
    const Sound* first = sounds_[0] ? &*sounds_[0] : sounds_[1] ? &*sounds_[1] : nullptr;
    if (!first) return;
    mixer_ = std::make_unique<FootstepMixer>(first->rate, first->channels);
    for (int slot = 0; slot < 2; ++slot)
      if (const auto& s = sounds_[slot])
        mixer_->SetSound(slot, s->samples.data(), s->samples.size(), s->channels, s->rate);
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull()) return;  // no sound server: silent
    QAudioFormat format;
    format.setSampleRate(mixer_->Rate());
    format.setChannelCount(mixer_->Channels());
    format.setSampleFormat(QAudioFormat::Int16);
    thread_ = std::make_unique<StreamThread>(output, format, *mixer_, lock_);
    thread_->start(QThread::HighPriority);
  }

  void Play(int slot) override {
    if (!mixer_) return;
    std::lock_guard<std::mutex> hold(lock_);
    mixer_->Play(slot);
  }

 private:
  struct Sound {
    std::vector<std::int16_t> samples;
    int channels = 0, rate = 0;
  };
  std::optional<Sound> sounds_[2];
  std::mutex lock_;
  std::unique_ptr<FootstepMixer> mixer_;
  std::unique_ptr<StreamThread> thread_;  // ended before the mixer goes
};

}  // namespace
}  // namespace marupeko

extern "C" Q_DECL_EXPORT marupeko::FootstepBackend* marupeko_create_footstep_backend() {
  return new marupeko::StreamBackend;
}
