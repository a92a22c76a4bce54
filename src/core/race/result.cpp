// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/result.h"

#include "core/data/words.h"
#include "core/race/messages.h"
#include "core/race/pace.h"

namespace marupeko {
RaceResultView MakeResultView(const RaceState& s) {
  RaceResultView r;
  // Player index 0 wins only in FinishedFirst; any other state gives the win to player 2.
  r.winner = s.players[0].state == PlayerState::FinishedFirst ? 0 : 1;
  const bool oneWins = r.winner == 0;
  const std::array<ResultMark, 2> win{ResultMark{Text(Word::WinMark1), {}, false},
                                      ResultMark{Text(Word::WinMark2), {}, false}};
  const std::array<ResultMark, 2> loss{ResultMark{Text(Word::LossMark1), {}, false},
                                       ResultMark{Text(Word::LossMark2), {}, false}};
  // The left column is always player 1's: if player 2 wins, it holds the loss marks, in red at
  // (40,30) and (40,90).
  r.left = oneWins ? win : loss;
  r.right = oneWins ? loss : win;
  for (std::size_t k = 0; k < 2; ++k) {
    r.left[k].at = Point{40, k == 0 ? 30 : 90};
    r.left[k].red = true;
    r.right[k].at = Point{400, k == 0 ? 30 : 90};
    r.right[k].red = false;
  }
  // Portrait 0 is player 1's, showing gladness if they won and crying if they lost; portrait 1 is
  // the reverse.
  r.portrait[0] = s.roles[0][std::size_t(oneWins ? SpriteRole::Gladness : SpriteRole::Cry)];
  r.portrait[1] = s.roles[1][std::size_t(oneWins ? SpriteRole::Cry : SpriteRole::Gladness)];
  r.portraitAt = {Point{100, 40}, Point{280, 40}};
  return r;
}

RaceResult::RaceResult(Session& session) : session_(session) {
  session_.Handle(UM_RACE_OVER, [this](std::int64_t, std::int64_t) { OnRaceOver(); });
}

void RaceResult::OnRaceOver() {
  RaceState& s = session_.State();
  // The phase changes before the log, so what is drawn for the log change already sees the delay
  // phase.
  session_.EnterPhase(Phase::ResultDelay);
  // The second finisher's square text gives way to the end line.
  if (s.log.empty()) s.log.emplace_back();
  s.log.front() = Text(Word::EndLine);
  session_.LogChanged();
  session_.Timer3.SetHandler<&RaceResult::ShowResultTick>(this);
  session_.Timer3.SetInterval(kPace.resultDelay);
}

void RaceResult::ShowResultTick() {
  RaceState& s = session_.State();
  // Timer3 is stopped and unhooked first, so the tick runs only once.
  session_.Timer3.SetInterval(0);
  session_.Timer3.ClearHandler();
  s.result = MakeResultView(s);
  s.resultShown = true;
  session_.Screen().ShowResult(s.result);
  session_.EnterPhase(Phase::Result);
  // The observer hears the winner only after the phase is Result, so the recorder and pump see the
  // race as over.
  if (session_.observer) session_.observer->ResultShown(s.result.winner, session_.NowMs());
}

void RaceResult::Clear() {
  RaceState& s = session_.State();
  // Nothing is done if nothing is shown, so the screen is never told to clear twice.
  if (!s.resultShown) return;
  s.resultShown = false;
  session_.Screen().ClearResult();
}

}  // namespace marupeko
