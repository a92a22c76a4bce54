// Checks that a file is a WAV the footstep player can play: RIFF/WAVE with
// a PCM format chunk and a data chunk, all inside the file.
#pragma once

#include <string>

#include "data/bytes.h"

namespace marupeko {

// Empty when playable; otherwise what is wrong.
std::string WavProblem(ByteView file);

enum class WavFileStatus { Playable, Missing, Unplayable };

// Whether `path` is there and is a WAV file that WavProblem accepts.
WavFileStatus CheckWavFile(const std::string& path);

// True when `path` names a WAV file that WavProblem accepts.
bool IsPlayableWavFile(const std::string& path);

}  // namespace marupeko
