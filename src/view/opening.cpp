// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/opening.h"

#include "race/messages.h"
#include "race/pace.h"
#include "race/walk.h"

namespace marupeko {

Opening::Opening(Session& session, BoardView& board) : session_(session), board_(board) {
  FillOpeningScript();
}

void Opening::FillOpeningScript() {
  const int step = kPace.openingStep, firstLine = kPace.openingLongLine, line = kPace.openingLine;
  // Each step is {action, delay before the next tick in ms, line}: action 1 or 3 walks player 1 or
  // 2 one step, 2 or 4 has player 1 or 2 say a line, and 5 ends the opening.
  const ScriptStep kSteps[14] = {
      {1, step, 0},      {1, step, 0}, {2, firstLine, 0}, {3, step, 0}, {3, step, 0},
      {4, firstLine, 1}, {1, step, 0}, {1, step, 0},      {2, line, 2}, {3, step, 0},
      {3, step, 0},      {4, line, 3}, {2, line, 4},      {5, 0, 0},
  };
  auto& script = session_.State().openingScript;
  for (std::size_t i = 0; i < 14; ++i) script[i] = kSteps[i];
}

void Opening::Play() {
  session_.Timer1.SetHandler([this] { ScriptTick(); });
}

void Opening::Say(int speaker, std::int32_t line) {
  RaceState& s = session_.State();
  PushLogLine(s.log);
  s.log.front() = line >= 0 && line < kSpeechLines
                      ? s.speech[std::size_t(speaker)][std::size_t(line)]
                      : std::string();
  session_.LogChanged();
}

void Opening::ScriptTick() {
  RaceState& s = session_.State();
  // Both sprites come off first and go back after the step, so a moved sprite leaves no trace.
  board_.RestoreBackground(0);
  board_.RestoreBackground(1);
  // A position outside the script gives an empty step, which matches no action.
  const ScriptStep step = s.scriptPos >= 0 && s.scriptPos < kScriptSteps
                              ? s.openingScript[std::size_t(s.scriptPos)]
                              : ScriptStep{};
  switch (step.action) {
    case 1:
    case 3: {
      const std::size_t i = step.action == 1 ? 0 : 1;
      PlayerRecord& p = s.players[i];
      StepAnimation(+1, p, s.roles[i]);
      board_.PlaceSprite(p);
      // A footstep sounds only on even quarters of the walk, through sound slot 1 or 2 for player
      // 1 or 2.
      if (p.quarter % 2 == 0) PlayFootstep(session_, int(i) + 1);
      break;
    }
    case 2:
      Say(0, step.argument);
      break;
    case 4:
      Say(1, step.argument);
      break;
    case 5:
      // Step 5's delay is 0, so the `SetInterval` below leaves `Timer1` stopped.
      session_.Timer1.SetInterval(0);
      session_.Timer1.ClearHandler();
      break;
    default:
      break;
  }
  session_.Timer1.SetInterval(step.delayMs);
  ++s.scriptPos;
  board_.SaveBackground(0);
  board_.SaveBackground(1);
  board_.DrawSprite(1);
  board_.DrawSprite(2);
  board_.RedrawView();
  // Posted after the last frame is shown, with player 1 to move first.
  if (step.action == 5) {
    s.currentPlayer = 1;
    session_.Post(UM_TURN, 0, 0);
  }
}

}  // namespace marupeko
