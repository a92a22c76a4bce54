// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/opening.h"

#include "core/data/words.h"
#include "core/race/messages.h"
#include "core/race/pace.h"
#include "core/race/walk.h"

namespace marupeko {

Opening::Opening(Session& session, BoardView& board) : session_(session), board_(board) {
  FillOpeningScript();
}

void Opening::FillOpeningScript() {
  const int step = kPace.openingStep, firstLine = kPace.openingLongLine, line = kPace.openingLine;
  // Actions: 1 and 3 move player 1 or player 2 a quarter step, 2 and 4 make player 1 or player 2
  // say line `argument`, and 5 ends the opening. Each step's delayMs becomes Timer1's interval
  // after it. Only 14 of the 50 slots are filled; the others keep action 0.
  const ScriptStep kSteps[14] = {
      {1, step, 0},      {1, step, 0}, {2, firstLine, 0}, {3, step, 0}, {3, step, 0},
      {4, firstLine, 1}, {1, step, 0}, {1, step, 0},      {2, line, 2}, {3, step, 0},
      {3, step, 0},      {4, line, 3}, {2, line, 4},      {5, 0, 0},
  };
  for (std::size_t i = 0; i < 14; ++i) script_[i] = kSteps[i];
}

void Opening::Play() {
  scriptPos_ = 0;
  session_.Timer1.SetHandler<&Opening::ScriptTick>(this);
}

void Opening::Say(int speaker, std::int32_t line) {
  RaceState& s = session_.State();
  PushLogLine(s.log);
  const std::vector<std::string>& english = s.englishSpeech[std::size_t(speaker)];
  // A line number outside 0..kSpeechLines-1 writes an empty line. The English text is used only
  // when the character has an English line at that index; otherwise the roster's own line is
  // spoken.
  s.log.front() = line < 0 || line >= kSpeechLines ? std::string()
                  : CurrentLanguage() == Language::English && std::size_t(line) < english.size()
                      ? english[std::size_t(line)]
                      : s.speech[std::size_t(speaker)][std::size_t(line)];
  session_.LogChanged();
}

void Opening::ScriptTick() {
  RaceState& s = session_.State();
  // Both backgrounds go back before any sprite moves, so a moved sprite leaves no copy at its old
  // place.
  for (int i = 0; i < kPlayers; ++i) board_.RestoreBackground(i);
  // Past the script's end the step is all zeros: it does nothing and sets Timer1's interval to 0.
  const ScriptStep step = scriptPos_ >= 0 && scriptPos_ < kScriptSteps
                              ? script_[std::size_t(scriptPos_)]
                              : ScriptStep{};
  switch (step.action) {
    case 1:
    case 3: {
      const int i = step.action == 1 ? 0 : 1;
      PlayerRecord& p = s.players[std::size_t(i)];
      StepAnimation(+1, p, s.roles[std::size_t(i)]);
      board_.PlaceSprite(p);
      // The footstep sounds only when the quarter after the step is even, so once every two
      // quarter steps.
      if (p.quarter % 2 == 0) PlayFootstep(session_, i);
      break;
    }
    case 2:
      Say(0, step.argument);
      break;
    case 4:
      Say(1, step.argument);
      break;
    case 5:
      session_.Timer1.SetInterval(0);
      session_.Timer1.ClearHandler();
      break;
    default:
      break;
  }
  // For action 5, delayMs is 0, so this keeps Timer1 stopped.
  session_.Timer1.SetInterval(step.delayMs);
  ++scriptPos_;
  // Every background is saved before any sprite is drawn, so neither saved background holds the
  // other's sprite.
  for (int i = 0; i < kPlayers; ++i) board_.SaveBackground(i);
  for (int i = 0; i < kPlayers; ++i) board_.DrawSprite(i);
  board_.RedrawView();
  // The first turn goes to player 1, posted only after the last frame has been drawn.
  if (step.action == 5) {
    s.current = 0;
    session_.Post(UM_TURN, 0, 0);
  }
}

}  // namespace marupeko
