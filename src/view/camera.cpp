// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/camera.h"

#include "race/messages.h"
#include "race/pace.h"

namespace marupeko {

Camera::Camera(Session& session, BoardView& board) : session_(session), board_(board) {
  // Set once for the camera's life: `PanTo` starts the ticks through the interval, and arrival
  // stops them with 0.
  session_.Timer2.SetHandler([this] { CameraTick(); });
}

void Camera::PanTo(std::int32_t target) {
  session_.EnterPhase(Phase::CameraPan);
  session_.State().viewTarget = target;
  session_.Timer2.SetInterval(kPace.cameraTick);
}

void Camera::CameraTick() {
  RaceState& s = session_.State();
  // One step of the pan: `CameraStep` moves the view towards `viewTarget` and says whether it has
  // arrived.
  const bool arrived = CameraStep(s.view, s.viewTarget, s.squareCount);
  board_.DrawTiles();
  board_.PlaceSprite(s.players[0]);
  board_.PlaceSprite(s.players[1]);
  board_.SaveBackground(0);
  board_.SaveBackground(1);
  // Sprites are numbered from 1: `players[0]` is sprite 1.
  if (s.players[0].visible) board_.DrawSprite(1);
  if (s.players[1].visible) board_.DrawSprite(2);
  if (arrived) {
    session_.Timer2.SetInterval(0);
    // posted, not sent: the slot opens after this tick has shown the view
    session_.Post(UM_TURN, 1, 0);
  }
  board_.RedrawView();
}

}  // namespace marupeko
