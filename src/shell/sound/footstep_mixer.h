// SPDX-License-Identifier: GPL-3.0-or-later
// Mixes the two footstep sounds into one endless stream of samples, so that
// the game keeps a single sound stream open from the title on: a footstep
// starts in the next block the stream asks for and always sounds whole,
// and the stream carries silence while nothing sounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marupeko {

class FootstepMixer {
 public:
  // The stream's format: interleaved 16-bit samples, 1 or 2 channels.
  FootstepMixer(int rate, int channels);

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // Takes a sound of any rate and 1 or 2 channels, converted to the
  // stream's format (linear interpolation between the source's frames).
  void SetSound(int slot, const std::int16_t* samples, std::size_t count, int channels, int rate);
  // Starts the slot's sound from its beginning, also while it still sounds.
  void Play(int slot);
  // Writes the next `frames` frames of the stream: the sounding footsteps
  // added together, clipped to 16 bits.
  void Render(std::int16_t* out, std::size_t frames);

 private:
  int rate_, channels_;
  std::vector<std::int16_t> sounds_[2];  // in the stream's format
  std::size_t position_[2];              // next sample; the sound's size when silent
};

}  // namespace marupeko
