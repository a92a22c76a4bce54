// SPDX-License-Identifier: GPL-3.0-or-later
// The interface between the game and its sound module. The module links the
// sound server's client library and is loaded once the title is up, so
// starting the game does not wait for the sound system; nothing of it waits
// on the game's thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marupeko {

class FootstepBackend {
 public:
  virtual ~FootstepBackend() = default;
  // Interleaved 16-bit samples, copied. Set both sounds before Start.
  virtual void SetSound(int slot, const std::int16_t* samples, std::size_t count, int channels,
                        int rate) = 0;
  // Opens the one sound stream every footstep plays through, in the format of
  // the first sound set, from a thread of its own: returns at once.
  virtual void Start() = 0;
  // Plays a footstep; while the stream is not open it is dropped, and the
  // sound server looked for again, at most every few seconds.
  virtual void Play(int slot) = 0;
};

// The module's one exported function.
using CreateFootstepBackend = FootstepBackend* (*)();
inline constexpr const char* kCreateFootstepBackend = "marupeko_create_footstep_backend";

}  // namespace marupeko
