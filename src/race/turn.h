// The turn sequence, driven by the messages the race raises to itself.
#pragma once

#include <cstdint>

#include "race/session.h"
#include "view/camera.h"

namespace marupeko {

class TurnSequence {
 public:
  // Takes UM_TURN.
  TurnSequence(Session& session, Camera& camera);
  // wParam 0: the camera pans to the current player; 1: the camera has
  // arrived.
  void OnTurn(std::int64_t wParam);

 private:
  Session& session_;
  Camera& camera_;
};

}  // namespace marupeko
