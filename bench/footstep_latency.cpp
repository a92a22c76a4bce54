// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a footstep reaches the sink: the game's QtSound, with the sound
// module beside the game, plays the default footsteps one at a time into the
// sound server PULSE_SERVER names, while this program records that sink's
// monitor in 2.5 ms fragments. Each footstep is timed from Play to the first
// loud sample that comes back, less how far that sample lies from the end of
// its fragment. MODULE_DIR times another build's sound module.
//   footstep_latency MONITOR [FOOTSTEPS [MODULE_DIR]]
#include <pulse/error.h>
#include <pulse/simple.h>

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "shell/platform/qt_services.h"

namespace marupeko {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;       // the recording's: the null sink's own
constexpr int kFragment = 110;     // frames: 2.5 ms
constexpr int kLoud = 32768 / 50;  // 2 % of full scale, as find_footsteps.py
constexpr int kApartMs = 600;      // longer than either footstep
constexpr int kFindServerMs = 10'000;

// The times at which loud samples came back from the sink.
class Recorder {
 public:
  explicit Recorder(pa_simple* stream) : stream_(stream), thread_([this] { Run(); }) {}
  ~Recorder() {
    stop_ = true;
    thread_.join();
  }
  // The first loud sample at or after `since`, if any.
  std::optional<Clock::time_point> FirstLoud(Clock::time_point since) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto it = std::lower_bound(loud_.begin(), loud_.end(), since);
    if (it == loud_.end()) return std::nullopt;
    return *it;
  }

 private:
  void Run() {
    std::int16_t fragment[kFragment];
    while (!stop_) {
      if (pa_simple_read(stream_, fragment, sizeof fragment, nullptr) < 0) return;
      const auto now = Clock::now();
      for (int i = 0; i < kFragment; ++i) {
        if (std::abs(int(fragment[i])) <= kLoud) continue;
        std::lock_guard<std::mutex> hold(lock_);
        loud_.push_back(now - std::chrono::microseconds((kFragment - i) * 1'000'000LL / kRate));
      }
    }
  }

  pa_simple* stream_;
  std::atomic<bool> stop_ = false;
  std::mutex lock_;
  std::vector<Clock::time_point> loud_;
  std::thread thread_;
};

// Runs the event loop, which loads the module, for `ms`.
void Pump(int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
}

int Run(const char* monitor, int footsteps, const QString& moduleDir) {
  pa_sample_spec format{PA_SAMPLE_S16NE, kRate, 1};
  pa_buffer_attr buffer{std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
                        std::uint32_t(kFragment * sizeof(std::int16_t))};
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "footstep_latency", PA_STREAM_RECORD, monitor,
                                    "the sink", &format, nullptr, &buffer, &error);
  if (!stream) {
    std::fprintf(stderr, "footstep_latency: no recording of %s: %s\n", monitor, pa_strerror(error));
    return 1;
  }
  std::vector<double> heard;
  {
    Recorder recorder(stream);
    QDir::setCurrent(GAME_DATA_DIR);
    QtSound sound(moduleDir);
    if (!sound.Open(0, "effect01.wav") || !sound.Open(1, "effect02.wav")) {
      std::fprintf(stderr, "footstep_latency: no footstep files in %s\n", GAME_DATA_DIR);
      return 1;
    }
    // Until a footstep is heard: the module is loaded and its stream open.
    bool found = false;
    for (int waited = 0; !found && waited < kFindServerMs; waited += kApartMs) {
      const auto step = Clock::now();
      sound.Play(0);
      Pump(kApartMs);
      found = recorder.FirstLoud(step).has_value();
    }
    if (!found) {
      std::fprintf(stderr, "footstep_latency: nothing heard in %d ms\n", kFindServerMs);
      return 1;
    }
    for (int k = 0; k < footsteps; ++k) {
      const auto step = Clock::now();
      sound.Play(k % 2);
      Pump(kApartMs);
      if (const auto first = recorder.FirstLoud(step))
        heard.push_back(std::chrono::duration<double, std::milli>(*first - step).count());
    }
  }
  pa_simple_free(stream);
  std::sort(heard.begin(), heard.end());
  std::printf("footsteps heard: %zu of %d\n", heard.size(), footsteps);
  if (heard.empty()) return 1;
  std::printf("step_to_sink_min_ms: %.1f\n", heard.front());
  std::printf("step_to_sink_median_ms: %.1f\n", heard[heard.size() / 2]);
  std::printf("step_to_sink_max_ms: %.1f\n", heard.back());
  return 0;
}

}  // namespace
}  // namespace marupeko

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: footstep_latency MONITOR [FOOTSTEPS [MODULE_DIR]]\n");
    return 2;
  }
  return marupeko::Run(
      argv[1], argc >= 3 ? std::atoi(argv[2]) : 30,
      argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(SOUND_MODULE_DIR));
}
