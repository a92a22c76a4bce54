// SPDX-License-Identifier: GPL-3.0-or-later
// Checks that a file is a WAV the footstep player can play: RIFF/WAVE with
// a PCM format chunk and a data chunk, all inside the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/result.h"

namespace marupeko {

// Empty when playable; otherwise what is wrong.
std::string WavProblem(ByteView file);

enum class WavFileStatus { Playable, Missing, Unplayable };

// Whether `path` is there and is a WAV file that WavProblem accepts.
WavFileStatus CheckWavFile(const std::string& path);

// A footstep's samples, 16-bit and interleaved (8-bit files are widened).
struct WavSound {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
};

// The samples of a file WavProblem accepts; WavProblem's answer otherwise. A
// data chunk that ends inside a sample frame loses that frame.
Result<WavSound> DecodeWav(ByteView file);

// The samples of the file `path` names, when it is playable.
Result<WavSound> ReadWavFile(const std::string& path);

}  // namespace marupeko
