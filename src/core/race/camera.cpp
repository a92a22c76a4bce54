// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/camera.h"

#include "core/race/messages.h"
#include "core/race/pace.h"

namespace marupeko {
namespace {

constexpr std::int32_t kMaxTicksInOneGo = 100'000;

}  // namespace

Camera::Camera(Session& session, BoardView& board) : session_(session), board_(board) {
  session_.Timer2.SetHandler<&Camera::CameraTick>(this);
}

void Camera::PanTo(std::int32_t target) {
  session_.EnterPhase(Phase::CameraPan);
  target_ = target;
  ticksInOneGo_ = 1;
  if (!board_.Shown()) {
    // Nothing but the view's window moves, and nothing reads it before the
    // pan has arrived: one wake-up when the last tick would fall due. A pan
    // far longer than any board's keeps its ticks.
    const RaceState& s = session_.State();
    ViewWindow view = s.view;
    std::int32_t ticks = 1;
    while (!CameraStep(view, target_, s.squareCount) && ticks < kMaxTicksInOneGo) ++ticks;
    if (ticks < kMaxTicksInOneGo) {
      ticksInOneGo_ = ticks;
      arrival_ = view;
    }
  }
  session_.Timer2.SetInterval(kPace.cameraTick * ticksInOneGo_);
}

void Camera::CameraTick() {
  RaceState& s = session_.State();
  // A pan in one go ends where PanTo followed it to.
  const bool inOneGo = ticksInOneGo_ > 1;
  if (inOneGo) s.view = arrival_;
  const bool arrived = inOneGo || CameraStep(s.view, target_, s.squareCount);
  const bool shown = board_.Shown();
  if (shown) {
    board_.DrawTiles();
    for (PlayerRecord& p : s.players) board_.PlaceSprite(p);
    for (int i = 0; i < kPlayers; ++i) board_.SaveBackground(i);
    for (int i = 0; i < kPlayers; ++i)
      if (s.players[std::size_t(i)].visible) board_.DrawSprite(i);
  }
  if (arrived) {
    session_.Timer2.SetInterval(0);
    // posted, not sent: the slot opens after this tick has shown the view
    session_.Post(UM_TURN, 1, 0);
  }
  board_.RedrawView();
}

}  // namespace marupeko
