// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/sound/footstep_mixer.h"

#include <algorithm>

namespace marupeko {

FootstepMixer::FootstepMixer(int rate, int channels)
    : rate_(std::max(1, rate)), channels_(std::clamp(channels, 1, 2)), position_{0, 0} {}

void FootstepMixer::SetSound(int slot, const std::int16_t* samples, std::size_t count, int channels,
                             int rate) {
  if (slot < 0 || slot > 1) return;
  std::vector<std::int16_t>& out = sounds_[slot];
  out.clear();
  position_[slot] = 0;
  // A sound in a format it cannot take leaves the slot cleared, so the slot stays silent.
  if (channels < 1 || channels > 2 || rate < 1) return;
  const std::size_t inFrames = count / std::size_t(channels);
  // One source sample of channel `c` (a mono source serves both channels).
  auto at = [&](std::size_t frame, int c) -> std::int64_t {
    return samples[frame * std::size_t(channels) + std::size_t(std::min(c, channels - 1))];
  };
  // Rounded up: 100 frames at 22050 Hz into a 44100 Hz stream give (100 * 44100 + 22049) / 22050 =
  // 200 frames; with no input frames it is 0 and the loop never runs.
  const auto outFrames =
      std::size_t((std::uint64_t(inFrames) * std::uint64_t(rate_) + std::uint64_t(rate) - 1) /
                  std::uint64_t(rate));
  out.reserve(outFrames * std::size_t(channels_));
  for (std::size_t j = 0; j < outFrames; ++j) {
    // Output frame j lies at source frame i + fraction / rate_.
    const std::uint64_t exact = std::uint64_t(j) * std::uint64_t(rate);
    const auto i = std::size_t(exact / std::uint64_t(rate_));
    const auto fraction = std::int64_t(exact % std::uint64_t(rate_));
    // The last output frames can fall past the source's final frame; clamping holds them on it.
    const std::size_t next = std::min(i + 1, inFrames - 1);
    auto value = [&](int c) {
      // With a 22050 Hz source in a 44100 Hz stream, frame `j` = 1 has `exact` = 22050, `i` = 0
      // and `fraction` = 22050, so the value is the mean of source frames 0 and 1.
      return (at(i, c) * (rate_ - fraction) + at(next, c) * fraction) / rate_;
    };
    if (channels_ == 2 || channels == 1) {
      for (int c = 0; c < channels_; ++c) out.push_back(std::int16_t(value(c)));
    } else {
      out.push_back(std::int16_t((value(0) + value(1)) / 2));  // stereo heard on one channel
    }
  }
  // Left at its end, so the new sound waits in silence for `Play`.
  position_[slot] = out.size();
}

void FootstepMixer::Play(int slot) {
  if (slot >= 0 && slot <= 1) position_[slot] = 0;
}

void FootstepMixer::Render(std::int16_t* out, std::size_t frames) {
  const std::size_t count = frames * std::size_t(channels_);
  for (std::size_t k = 0; k < count; ++k) {
    int sum = 0;
    for (int slot = 0; slot < 2; ++slot)
      if (position_[slot] < sounds_[slot].size()) sum += sounds_[slot][position_[slot]++];
    out[k] = std::int16_t(std::clamp(sum, -32768, 32767));
  }
}

}  // namespace marupeko
