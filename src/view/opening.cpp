// The opening: both characters walk on and speak before the first turn.
#include "app/main_window.h"

namespace marupeko {

void TForm1::FillOpeningScript() {
  static constexpr ScriptStep kSteps[14] = {
      {1, 200, 0}, {1, 200, 0},  {2, 1800, 0}, {3, 200, 0}, {3, 200, 0},  {4, 1800, 1}, {1, 200, 0},
      {1, 200, 0}, {2, 1000, 2}, {3, 200, 0},  {3, 200, 0}, {4, 1000, 3}, {2, 1000, 4}, {5, 0, 0},
  };
  for (int i = 0; i < 14; ++i) openingScript[std::size_t(i)] = kSteps[i];
}

void TForm1::ScriptTick() {
  RestoreBackground(0);
  RestoreBackground(1);
  const ScriptStep s =
      scriptPos >= 0 && scriptPos < 50 ? openingScript[std::size_t(scriptPos)] : ScriptStep{};
  auto say = [this](int speaker, int line) {
    PushLogLine();
    SetTopLogLine(line >= 0 && line < 7 ? FromUtf8(speech[std::size_t(speaker)][std::size_t(line)])
                                        : QString());
  };
  switch (s.action) {
    case 1:
    case 3: {
      const int i = s.action == 1 ? 0 : 1;
      StepAnimation(+1, players[i], roles[i]);
      PlaceSprite(players[i]);
      if (players[i].quarter % 2 == 0) PlayFootstep(i + 1);
      break;
    }
    case 2:
      say(0, s.argument);
      break;
    case 4:
      say(1, s.argument);
      break;
    case 5:
      Timer1.SetInterval(0);
      Timer1.ClearHandler();
      break;
    default:
      break;
  }
  Timer1.SetInterval(s.delayMs);
  ++scriptPos;
  SaveBackground(0);
  SaveBackground(1);
  DrawSprite(1);
  DrawSprite(2);
  RedrawView();
  if (s.action == 5) {
    currentPlayer = 1;
    PostMessage(UM_TURN, 0, 0);
  }
}

}  // namespace marupeko
