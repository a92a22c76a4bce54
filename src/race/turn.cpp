// The user messages that drive a race.
#include "app/main_window.h"

namespace marupeko {

void TForm1::PostMessage(int message, std::int64_t wParam, std::int64_t lParam) {
  // A message posted by a race that was restarted or left before it arrived
  // belongs to that race: it is dropped.
  services_.scheduler->Post([this, message, wParam, lParam, race = raceGeneration_] {
    if (race == raceGeneration_) Dispatch(message, wParam, lParam);
  });
}

void TForm1::Dispatch(int message, std::int64_t wParam, std::int64_t /*lParam*/) {
  switch (message) {
    case UM_TURN:
      OnTurn(wParam);
      break;
    default:
      break;  // the other messages belong to the turn sequence
  }
}

void TForm1::OnTurn(std::int64_t wParam) {
  if (currentPlayer != 1 && currentPlayer != 2) return;
  PlayerRecord& p = players[currentPlayer - 1];
  if (wParam == 0) {
    viewTarget = p.square - 2;
    Timer2.SetInterval(10);
  }
}

}  // namespace marupeko
