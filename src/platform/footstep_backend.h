// The interface between the game and its sound module. The module links Qt
// Multimedia and is loaded once the title is up, so starting the game does
// not wait for the sound system.
#pragma once

namespace marupeko {

class FootstepBackend {
 public:
  virtual ~FootstepBackend() = default;
  virtual void SetSource(int slot, const char* absolutePath) = 0;
  virtual void Play(int slot) = 0;
};

// The module's one exported function.
using CreateFootstepBackend = FootstepBackend* (*)();
inline constexpr const char* kCreateFootstepBackend = "marupeko_create_footstep_backend";

}  // namespace marupeko
