// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module: both footsteps mixed into one stream through Qt
// Multimedia. A stream opened for each footstep would let the sound server
// drop its first or last milliseconds, which is most of a short footstep.
// Everything that talks to the sound server runs on the sound's own thread.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <pulse/pulseaudio.h>

#include "shell/sound/footstep_backend.h"
#include "shell/sound/footstep_mixer.h"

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

// What the game's thread and the sound's thread share: the mixer, and
// whether the stream is open. Held by both, so that a sound thread stuck in
// the sound system can be left behind at exit with all it uses.
struct StreamState {
  std::mutex lock;
  std::condition_variable wake;
  std::atomic<bool> quit = false;
  bool asked = true;  // a footstep was asked for since the last try
  bool streaming = false;
  std::unique_ptr<FootstepMixer> mixer;
};

// How long a sound server has to answer before the game goes on without it,
// and how soon after a try the next one may come, while footsteps are asked
// for: a server started after the game is heard from its next footsteps on.
constexpr int kAnswerMs = 2000;
constexpr auto kRetry = std::chrono::seconds(3);
// How long closing the game waits for the sound's thread.
constexpr int kCloseMs = 1000;

// Whether a sound server answers within kAnswerMs, asked with its own client
// library. Qt Multimedia is asked only once one has: it waits up to 30 s on
// a server that accepts and never answers, and never looks again for a
// server that was not there when it was first asked.
bool ServerAnswers(const std::atomic<bool>& quit) {
  pa_mainloop* loop = pa_mainloop_new();
  if (!loop) return false;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "marupeko");
  bool ready = false;
  if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    while (!quit && std::chrono::steady_clock::now() < until) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) {
        ready = true;
        break;
      }
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      // Never waits more than 0.1 s, so that closing the game is not held up.
      if (pa_mainloop_prepare(loop, 100'000) < 0 || pa_mainloop_poll(loop) < 0 ||
          pa_mainloop_dispatch(loop) < 0)
        break;
    }
    pa_context_disconnect(context);
  }
  if (context) pa_context_unref(context);
  pa_mainloop_free(loop);
  return ready;
}

// Finds the sound server, opens the stream and feeds it, all from a thread of
// its own: a sound server that is slow or stalled never holds up the game,
// and a window busy drawing does not leave the server without samples.
class StreamThread : public QThread {
 public:
  StreamThread(QAudioFormat format, std::shared_ptr<StreamState> state)
      : format_(std::move(format)), state_(std::move(state)) {}

 protected:
  void run() override {
    auto due = std::chrono::steady_clock::now();
    for (;;) {
      {
        // Tried at once; then again only while footsteps are asked for, and
        // never sooner than kRetry after the last try.
        std::unique_lock<std::mutex> hold(state_->lock);
        for (;;) {
          if (state_->quit) return;
          if (state_->asked && std::chrono::steady_clock::now() >= due) break;
          if (state_->asked)
            state_->wake.wait_until(hold, due);
          else
            state_->wake.wait(hold);
        }
        state_->asked = false;
      }
      due = std::chrono::steady_clock::now() + kRetry;
      if (!ServerAnswers(state_->quit)) continue;
      const QAudioDevice output = QMediaDevices::defaultAudioOutput();
      if (output.isNull()) continue;
      Stream(output);
      return;
    }
  }

 private:
  void Stream(const QAudioDevice& output) {
    MixerDevice device(*state_->mixer, state_->lock);
    // No read-ahead: a footstep goes out in the next block the sink asks for.
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QAudioSink sink(output, format_);
    sink.setBufferSize(qsizetype(format_.bytesForDuration(kStreamAheadMs * 1000)));
    sink.start(&device);
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->streaming = true;
    }
    if (!state_->quit) exec();
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->streaming = false;
    }
    sink.stop();
  }

  QAudioFormat format_;
  std::shared_ptr<StreamState> state_;
};

class StreamBackend : public FootstepBackend {
 public:
  ~StreamBackend() override {
    if (!thread_) return;
    {
      std::lock_guard<std::mutex> hold(state_->lock);
      state_->quit = true;
    }
    state_->wake.notify_all();
    // Asked again and again: the thread may enter its event loop after the
    // first request to leave it.
    const QDeadlineTimer deadline(kCloseMs);
    while (!thread_->wait(QDeadlineTimer(20))) {
      if (deadline.hasExpired()) {
        // Stuck inside the sound system: left behind, with the state it
        // holds, rather than keep the game from closing.
        std::fprintf(stderr, "marupeko: the sound system did not let go; closing without it\n");
        (void)thread_.release();
        return;
      }
      thread_->quit();
    }
  }

  void SetSound(int slot, const std::int16_t* samples, std::size_t count, int channels,
                int rate) override {
    if (slot < 0 || slot > 1 || thread_) return;
    sounds_[slot] = Sound{std::vector<std::int16_t>(samples, samples + count), channels, rate};
  }

  void Start() override {
    if (thread_) return;
    const Sound* first = sounds_[0] ? &*sounds_[0] : sounds_[1] ? &*sounds_[1] : nullptr;
    if (!first) return;
    state_->mixer = std::make_unique<FootstepMixer>(first->rate, first->channels);
    for (int slot = 0; slot < 2; ++slot)
      if (const auto& s = sounds_[slot])
        state_->mixer->SetSound(slot, s->samples.data(), s->samples.size(), s->channels, s->rate);
    QAudioFormat format;
    format.setSampleRate(state_->mixer->Rate());
    format.setChannelCount(state_->mixer->Channels());
    format.setSampleFormat(QAudioFormat::Int16);
    thread_ = std::make_unique<StreamThread>(format, state_);
    thread_->start(QThread::HighPriority);
  }

  void Play(int slot) override {
    if (!thread_) return;
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->streaming) {
      state_->mixer->Play(slot);
      return;
    }
    // No stream yet: the footstep is dropped, and the server looked for again.
    state_->asked = true;
    state_->wake.notify_all();
  }

 private:
  struct Sound {
    std::vector<std::int16_t> samples;
    int channels = 0, rate = 0;
  };
  std::optional<Sound> sounds_[2];
  std::shared_ptr<StreamState> state_ = std::make_shared<StreamState>();
  std::unique_ptr<StreamThread> thread_;
};

}  // namespace
}  // namespace marupeko

extern "C" Q_DECL_EXPORT marupeko::FootstepBackend* marupeko_create_footstep_backend() {
  return new marupeko::StreamBackend;
}
