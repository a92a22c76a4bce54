#include "race/turn.h"

#include "race/messages.h"

namespace marupeko {

TurnSequence::TurnSequence(Session& session, Camera& camera) : session_(session), camera_(camera) {
  session_.Handle(UM_TURN, [this](std::int64_t wParam, std::int64_t) { OnTurn(wParam); });
}

void TurnSequence::OnTurn(std::int64_t wParam) {
  const RaceState& s = session_.State();
  if (s.currentPlayer != 1 && s.currentPlayer != 2) return;
  const PlayerRecord& p = s.players[std::size_t(s.currentPlayer - 1)];
  // The active player stands on the third tile of the view during its turn.
  if (wParam == 0) camera_.PanTo(p.square - 2);
}

}  // namespace marupeko
