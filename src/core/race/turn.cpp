// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/turn.h"

#include "core/race/landing.h"
#include "core/race/messages.h"

namespace marupeko {
namespace {

bool Finished(const PlayerRecord& p) {
  return p.state == PlayerState::FinishedFirst || p.state == PlayerState::FinishedSecond;
}

}  // namespace

void ChooseNextPlayer(RaceState& s) {
  for (;;) {
    const int other = s.current == 0 ? 1 : 0;
    PlayerRecord& p = s.players[std::size_t(other)];
    // A player who finished first has left the race: the same player goes on.
    if (p.state == PlayerState::FinishedFirst) return;
    s.current = other;
    const bool wasPlaying = p.state == PlayerState::Playing;
    p.state = PlayerState::Playing;
    if (wasPlaying) return;
  }
}

TurnSequence::TurnSequence(Session& session, Camera& camera, SlotReel& reel)
    : session_(session), camera_(camera), reel_(reel) {
  session_.Handle(UM_TURN, [this](std::int64_t wParam, std::int64_t) { OnTurn(wParam); });
  session_.Handle(UM_EFFECT, [this](std::int64_t, std::int64_t) { OnEffect(); });
}

void TurnSequence::OnTurn(std::int64_t wParam) {
  const RaceState& s = session_.State();
  if (!IsPlayer(s.current)) return;
  const PlayerRecord& p = s.players[std::size_t(s.current)];
  // The active player stands on the third tile of the view during its turn.
  if (wParam == 0) camera_.PanTo(p.square - 2);
  if (wParam == 1) reel_.OpenSlot(s.current);
}

void TurnSequence::OnEffect() {
  RaceState& s = session_.State();
  if (Finished(s.players[0]) && Finished(s.players[1])) {
    session_.Send(UM_RACE_OVER, 0, 0);
    return;
  }
  const Square& square = LandedSquare(s);
  // Back and advance squares walk on at once; the turn is not handed on.
  if (ApplySquareEffect(session_, square)) return;
  // The slot opens where this player last left it, dragged or not.
  if (IsPlayer(s.current)) {
    PlayerRecord& p = s.players[std::size_t(s.current)];
    const Point at = session_.Slot().Position();
    p.slotLeft = at.x;
    p.slotTop = at.y;
  }
  ChooseNextPlayer(s);
  session_.Send(UM_TURN, 0, 0);
}

}  // namespace marupeko
