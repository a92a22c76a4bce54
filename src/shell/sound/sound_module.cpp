// SPDX-License-Identifier: GPL-3.0-or-later
// The sound module: both footsteps mixed into one stream, played through the
// sound server's own client library (libpulse, which PulseAudio's and
// PipeWire's servers both speak). A stream opened for each footstep would let
// the sound server drop its first or last milliseconds, which is most of a
// short footstep. Everything that talks to the sound server runs on the
// sound's own thread, with a main loop of its own.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "shell/sound/footstep_backend.h"
#include "shell/sound/footstep_mixer.h"

namespace marupeko {
namespace {

// How far the stream runs ahead of what is heard, all told: a footstep is
// heard at most about this much after it is asked for, and the sound's
// thread may stall for a good part of it without a gap. At 50 ms a busy
// machine let the server run dry inside footsteps.
constexpr int kStreamAheadMs = 80;

// How long a sound server has to answer, and then to open the stream,
// before the game goes on without it; and how soon after a try the next one
// may come, while footsteps are asked for: a server started after the game
// is heard from its next footsteps on.
constexpr auto kAnswer = std::chrono::milliseconds(2000);
constexpr auto kRetry = std::chrono::seconds(3);
// How long closing the game waits for the sound's thread.
constexpr auto kClose = std::chrono::milliseconds(1000);
// The longest the sound's thread sleeps in its main loop between looks at
// whether the game is closing, should a wake-up be missed.
constexpr int kPollUs = 100'000;

// What the game's thread and the sound's thread share: the mixer, whether
// the stream is open, and the main loop to wake. Held by both, so that a
// sound thread stuck in the sound system can be left behind at exit with all
// it uses.
struct StreamState {
  std::mutex lock;
  std::condition_variable wake;
  std::atomic<bool> quit = false;
  bool asked = true;  // a footstep was asked for since the last try
  bool streaming = false;
  bool finished = false;        // the sound's thread has returned
  pa_mainloop* loop = nullptr;  // the sound thread's, while it talks to a server
  std::unique_ptr<FootstepMixer> mixer;
  std::vector<std::int16_t> block;  // the sound thread's, reused for each write
};

// One connection to the sound server and the stream on it, on a main loop
// run by the sound's thread alone. Gone with the connection once the server
// fails, so that the next try starts afresh.
class Connection {
 public:
  explicit Connection(StreamState& state) : state_(state) {
    loop_ = pa_mainloop_new();
    std::lock_guard<std::mutex> hold(state_.lock);
    state_.loop = loop_;
  }
  ~Connection() {
    if (stream_) {
      pa_stream_set_write_callback(stream_, nullptr, nullptr);
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    {
      std::lock_guard<std::mutex> hold(state_.lock);
      state_.loop = nullptr;
    }
    if (loop_) pa_mainloop_free(loop_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Whether a sound server answers within kAnswer: a server that accepts and
  // never answers is left at that, and looked for again later.
  bool Connect() {
    if (!loop_) return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "marupeko");
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
      return false;
    return RunUntil([this] { return Ready(pa_context_get_state(context_)); });
  }

  // Opens the stream in `format`, fed from the mixer, within kAnswer.
  bool Open(const pa_sample_spec& format) {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
    stream_ = pa_stream_new_with_proplist(context_, "footsteps", &format, nullptr, properties);
    pa_proplist_free(properties);
    if (!stream_) return false;
    // The server keeps the stream kStreamAheadMs ahead of what is heard, all
    // told; every other figure it chooses.
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = std::uint32_t(pa_usec_to_bytes(kStreamAheadMs * PA_USEC_PER_MSEC, &format));
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    pa_stream_set_write_callback(stream_, &Connection::Feed, &state_);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0)
      return false;
    return RunUntil([this] { return Ready(pa_stream_get_state(stream_)); });
  }

  // Feeds the stream until the game closes or the server fails.
  void Play() {
    while (!state_.quit && Good()) {
      if (pa_mainloop_prepare(loop_, kPollUs) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0)
        return;
    }
  }

 private:
  // Ready: yes; failed or ended: no; still on its way: not yet.
  static std::optional<bool> Ready(pa_context_state_t state) {
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state)) return false;
    return std::nullopt;
  }
  static std::optional<bool> Ready(pa_stream_state_t state) {
    if (state == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(state)) return false;
    return std::nullopt;
  }

  bool Good() const {
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
  }

  // Runs the main loop until `ready` says yes or no, for at most kAnswer;
  // never waits more than kPollUs at a time, nor past the game's closing.
  template <typename Check>
  bool RunUntil(Check ready) {
    const auto until = std::chrono::steady_clock::now() + kAnswer;
    while (!state_.quit && std::chrono::steady_clock::now() < until) {
      if (const std::optional<bool> answer = ready()) return *answer;
      if (pa_mainloop_prepare(loop_, kPollUs) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0)
        return false;
    }
    return false;
  }

  // The server asks for `bytes` more: the mixer's next frames, written at
  // once, so that a footstep goes out in the next block the server asks for.
  static void Feed(pa_stream* stream, std::size_t bytes, void* data) {
    auto& state = *static_cast<StreamState*>(data);
    const std::size_t frameBytes = sizeof(std::int16_t) * std::size_t(state.mixer->Channels());
    const std::size_t frames = bytes / frameBytes;
    if (frames == 0) return;
    state.block.resize(frames * std::size_t(state.mixer->Channels()));
    {
      std::lock_guard<std::mutex> hold(state.lock);
      state.mixer->Render(state.block.data(), frames);
    }
    pa_stream_write(stream, state.block.data(), frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
  }

  StreamState& state_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
};

// Finds the sound server, opens the stream and feeds it, all from a thread of
// its own: a sound server that is slow or stalled never holds up the game,
// and a window busy drawing does not leave the server without samples. Tried
// at once; then again only while footsteps are asked for, and never sooner
// than kRetry after the last try.
void RunStream(const std::shared_ptr<StreamState>& state, pa_sample_spec format) {
  auto due = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(state->lock);
      for (;;) {
        if (state->quit) return;
        if (state->asked && std::chrono::steady_clock::now() >= due) break;
        if (state->asked)
          state->wake.wait_until(hold, due);
        else
          state->wake.wait(hold);
      }
      state->asked = false;
    }
    due = std::chrono::steady_clock::now() + kRetry;
    Connection connection(*state);
    if (!connection.Connect() || !connection.Open(format)) continue;
    {
      std::lock_guard<std::mutex> hold(state->lock);
      state->streaming = true;
    }
    connection.Play();
    std::lock_guard<std::mutex> hold(state->lock);
    state->streaming = false;
  }
}

class StreamBackend : public FootstepBackend {
 public:
  ~StreamBackend() override {
    if (!thread_.joinable()) return;
    std::unique_lock<std::mutex> hold(state_->lock);
    state_->quit = true;
    if (state_->loop) pa_mainloop_wakeup(state_->loop);
    state_->wake.notify_all();
    if (!state_->wake.wait_for(hold, kClose, [this] { return state_->finished; })) {
      // Stuck inside the sound system: left behind, with the state it
      // holds, rather than keep the game from closing.
      hold.unlock();
      std::fprintf(stderr, "marupeko: the sound system did not let go; closing without it\n");
      thread_.detach();
      return;
    }
    hold.unlock();
    thread_.join();
  }

  void SetSound(int slot, const std::int16_t* samples, std::size_t count, int channels,
                int rate) override {
    if (slot < 0 || slot > 1 || thread_.joinable()) return;
    sounds_[slot] = Sound{std::vector<std::int16_t>(samples, samples + count), channels, rate};
  }

  void Start() override {
    if (thread_.joinable()) return;
    const Sound* first = sounds_[0] ? &*sounds_[0] : sounds_[1] ? &*sounds_[1] : nullptr;
    if (!first) return;
    state_->mixer = std::make_unique<FootstepMixer>(first->rate, first->channels);
    for (int slot = 0; slot < 2; ++slot)
      if (const auto& s = sounds_[slot])
        state_->mixer->SetSound(slot, s->samples.data(), s->samples.size(), s->channels, s->rate);
    pa_sample_spec format;
    format.format = PA_SAMPLE_S16NE;
    format.rate = std::uint32_t(state_->mixer->Rate());
    format.channels = std::uint8_t(state_->mixer->Channels());
    if (!pa_sample_spec_valid(&format)) return;
    thread_ = std::thread([state = state_, format] {
      RunStream(state, format);
      std::lock_guard<std::mutex> hold(state->lock);
      state->finished = true;
      state->wake.notify_all();
    });
  }

  void Play(int slot) override {
    if (!thread_.joinable()) return;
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
  std::thread thread_;
};

}  // namespace
}  // namespace marupeko

extern "C" __attribute__((visibility("default"))) marupeko::FootstepBackend*
marupeko_create_footstep_backend() {
  return new marupeko::StreamBackend;
}
