// SPDX-License-Identifier: GPL-3.0-or-later
#include "race/landing.h"

#include "race/messages.h"
#include "race/pace.h"
#include "race/race_setup.h"

namespace marupeko {

// A square index outside the board counts as SquareKind::Other, so the portrait shows the Ordinary
// role.
std::int32_t ExpressionRole(const RaceState& s, std::int32_t squareIndex) {
  const std::int32_t kind = squareIndex >= 0 && squareIndex < std::int32_t(s.squares.size())
                                ? s.squares[std::size_t(squareIndex)].kind
                                : SquareKind::Other;
  switch (kind) {
    case SquareKind::Back:
      return SpriteRole::Cry;
    case SquareKind::Slot:
    case SquareKind::Advance:
    case SquareKind::Goal1:
      return SpriteRole::Gladness;
    case SquareKind::Rest:
      return SpriteRole::Sadness;
    default:
      return SpriteRole::Ordinary;
  }
}

std::string LandingMessage(const Square& square) {
  const std::string n = std::to_string(square.value);
  switch (square.kind) {
    case SquareKind::Back:
      return n + " マス戻る";
    case SquareKind::Stamina:
      return n + " 体力が上がった";
    case SquareKind::Slot:
      return "スロットの回転がゆっくりになった";
    case SquareKind::Rest:
      return "一回休み";
    case SquareKind::Advance:
      return "さらに " + n + " マス進む";
    case SquareKind::Goal1:
      return "やったー、ゴールイン";
    default:
      // Kinds without a message of their own give an empty line.
      return std::string();
  }
}

// n 1 slows the reel: the step goes 15 to 10 to 5 and then stays, and an interval below 60 grows
// by 10, so 55 becomes 65. n 2 moves the arrow down one row, to row 2 at most. n 3 does both, and
// any other n changes nothing.
void SlowSlot(PlayerRecord& p, std::int32_t n) {
  if (n == 1 || n == 3) {
    if (p.spinStep == 15)
      p.spinStep = 10;
    else if (p.spinStep == 10)
      p.spinStep = 5;
    if (p.spinInterval < 60) p.spinInterval += 10;
  }
  if ((n == 2 || n == 3) && p.arrowRow < 2) p.arrowRow += 1;
}

void ApplySquareEffect(Session& session, const Square& square) {
  RaceState& s = session.State();
  const int current = s.currentPlayer;
  if (current != 1 && current != 2) return;
  const std::size_t i = std::size_t(current - 1);
  switch (square.kind) {
    case SquareKind::Rest:
      s.players[i].state = PlayerState::Resting;
      break;
    case SquareKind::Slot:
      // The slot's player: the one whose reel gave this walk.
      if (s.activePlayer == 1 || s.activePlayer == 2)
        SlowSlot(s.players[std::size_t(s.activePlayer - 1)], square.value);
      RefreshStatusLabels(session);
      break;
    case SquareKind::Stamina: {
      PlayerRecord& p = s.players[i];
      PlayerLabels& shown = s.labels[i];
      p.stamina += square.value;
      shown.stamina = std::to_string(p.stamina);
      p.hungry = false;
      // The colour changes only for stamina above 0, otherwise it stays as it was. For example, 5
      // + 3 gives 8, which is yellow, and 12 gives the button face.
      if (p.stamina > 0) shown.staminaColour = LabelColour::Yellow;
      if (p.stamina > 9) shown.staminaColour = LabelColour::ButtonFace;
      session.Screen().ShowLabels(int(i), shown);
      break;
    }
    default:
      break;
  }
}

Landing::Landing(Session& session) : session_(session) {
  session_.Handle(UM_LANDED, [this](std::int64_t, std::int64_t) { OnLanded(); });
  session_.WaitNext.SetHandler([this] { PauseOverTick(); });
}

void Landing::OnLanded() {
  RaceState& s = session_.State();
  // The square taken is two past the view's first square; outside the board a default Square is
  // used.
  const std::int32_t i = s.view.first + 2;
  static const Square kNoSquare;
  const Square& square =
      i >= 0 && i < std::int32_t(s.squares.size()) ? s.squares[std::size_t(i)] : kNoSquare;

  // The pause ends on the WaitNext tick after kPace.landingPause or on a board click, whichever
  // comes first.
  session_.EnterPhase(Phase::LandingPause);
  session_.BoardClick = [this] { PauseSkipClick(); };
  session_.WaitNext.SetInterval(kPace.landingPause);

  if (s.currentPlayer == 1 || s.currentPlayer == 2) {
    const std::size_t p = std::size_t(s.currentPlayer - 1);
    s.portrait[p] = s.roles[p][std::size_t(ExpressionRole(s, i))];
    session_.Screen().ShowPortrait(int(p), s.portrait[p]);
  }

  // The log is newest first, so these three pushes leave the square's text on top, the landing
  // message below it, then an empty line.
  PushLogLine(s.log);
  s.log.front().clear();
  PushLogLine(s.log);
  s.log.front() = LandingMessage(square);
  PushLogLine(s.log);
  s.log.front() = square.text;
  session_.LogChanged();
  if (session_.observer) session_.observer->Landed();
}

void Landing::PauseOverTick() {
  EndPause();
}

void Landing::PauseSkipClick() {
  EndPause();
}

void Landing::EndPause() {
  // The click handler and the timer are both cleared before UM_EFFECT is sent, so the other way
  // out of the pause cannot send it a second time.
  session_.BoardClick = nullptr;
  session_.WaitNext.SetInterval(0);
  session_.Send(UM_EFFECT, 0, 0);
}

}  // namespace marupeko
