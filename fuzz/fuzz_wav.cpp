// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/wav.h"

// The footstep decoder, on top of the check that lets a file be played.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const marupeko::ByteView file(data, size);
  const auto sound = marupeko::DecodeWav(file);
  if (sound.ok() != marupeko::WavProblem(file).empty()) __builtin_trap();
  if (sound.ok() &&
      (sound->channels < 1 || sound->rate < 1 ||
       sound->samples.size() % std::size_t(sound->channels) != 0 || sound->samples.size() > size))
    __builtin_trap();
  return 0;
}
