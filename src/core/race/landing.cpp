// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/landing.h"

#include <algorithm>
#include <limits>

#include "core/race/messages.h"
#include "core/race/pace.h"
#include "core/race/race_setup.h"

namespace marupeko {

std::string LandingMessage(const Square& square) {
  // Only the first "{n}" is replaced by the square's value: for a value of 3, "go {n}" becomes "go
  // 3".
  std::string message = Text(KindRow(square.kind).message);
  if (const std::size_t n = message.find("{n}"); n != std::string::npos)
    message.replace(n, 3, std::to_string(square.value));
  return message;
}

void SlowSlot(PlayerRecord& p, std::int32_t n) {
  // n works as two flags: 1 slows the spin, 2 lowers the arrow, and 3 does both. The step goes 15
  // to 10 to 5 and then stays put; the interval gains 10 while it is below 60. For example, step
  // 15, interval 40, row 0 with n = 3 gives 10, 50, 1.
  if (n == 1 || n == 3) {
    if (p.spinStep == 15)
      p.spinStep = 10;
    else if (p.spinStep == 10)
      p.spinStep = 5;
    if (p.spinInterval < 60) p.spinInterval += 10;
  }
  if ((n == 2 || n == 3) && p.arrowRow < 2) p.arrowRow += 1;
}

namespace {

// The effects of kSquareKinds, on the player who landed.

void Rest(Session& session, std::size_t i) {
  session.State().players[i].state = PlayerState::Resting;
}

// The slot's player: the one whose reel gave this walk.
void SlowTheSlot(Session& session, const Square& square) {
  RaceState& s = session.State();
  // The slot's player may differ from the one who landed, and may be absent.
  if (IsPlayer(s.slotPlayer)) SlowSlot(s.players[std::size_t(s.slotPlayer)], square.value);
  RefreshStatusLabels(session);
}

void Feed(Session& session, std::size_t i, const Square& square) {
  RaceState& s = session.State();
  PlayerRecord& p = s.players[i];
  PlayerLabels& shown = s.labels[i];
  // Held to what an int counts, whatever a board feeds.
  p.stamina = std::int32_t(std::clamp<std::int64_t>(std::int64_t(p.stamina) + square.value,
                                                    std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
  shown.stamina = std::to_string(p.stamina);
  // Fed to 0 or below, a hungry player stays hungry: fed, its next walk
  // would end on its first quarter step, back on this square, and feed it
  // to 0 again for ever.
  if (p.stamina > 0) p.hungry = false;
  // A stamina of 1 to 9 shows yellow and one above 9 shows button face; a stamina of 0 or below
  // keeps its previous colour.
  if (p.stamina > 0) shown.staminaColour = LabelColour::Yellow;
  if (p.stamina > 9) shown.staminaColour = LabelColour::ButtonFace;
  session.Screen().ShowLabels(int(i), shown);
}

}  // namespace

// Returns true only when a walk was sent, meaning the landing goes on as another walk.
bool ApplySquareEffect(Session& session, const Square& square) {
  RaceState& s = session.State();
  const SquareEffect effect = KindRow(square.kind).effect;
  // Back and advance squares walk on at once, whoever the player.
  if (effect == SquareEffect::WalkBack) {
    session.Send(UM_WALK, WalkKind::Back, square.value);
    return true;
  }
  if (effect == SquareEffect::WalkOn) {
    session.Send(UM_WALK, WalkKind::Bonus, square.value);
    return true;
  }
  // The remaining effects act on the current player, so without one nothing happens.
  if (!IsPlayer(s.current)) return false;
  const std::size_t i = std::size_t(s.current);
  switch (effect) {
    case SquareEffect::Rest:
      Rest(session, i);
      break;
    case SquareEffect::SlowSlot:
      SlowTheSlot(session, square);
      break;
    case SquareEffect::Feed:
      Feed(session, i, square);
      break;
    case SquareEffect::None:
    case SquareEffect::WalkBack:
    case SquareEffect::WalkOn:
      break;
  }
  return false;
}

Landing::Landing(Session& session) : session_(session) {
  session_.Handle(UM_LANDED, [this](std::int64_t walk, std::int64_t count) {
    OnLanded(std::int32_t(walk), std::int32_t(count));
  });
  session_.WaitNext.SetHandler<&Landing::PauseOverTick>(this);
}

void Landing::OnLanded(std::int32_t walk, std::int32_t count) {
  RaceState& s = session_.State();
  const Square& square = LandedSquare(s);

  // The pause ends on whichever comes first, the WaitNext tick or a board click, and both paths
  // call EndPause.
  session_.EnterPhase(Phase::LandingPause);
  session_.BoardClick = [this] { PauseSkipClick(); };
  session_.WaitNext.SetInterval(kPace.landingPause);

  if (IsPlayer(s.current)) {
    const std::size_t p = std::size_t(s.current);
    s.portrait[p] = s.roles[p][std::size_t(KindRow(square.kind).expression)];
    session_.Screen().ShowPortrait(int(p), s.portrait[p]);
  }

  // Three lines are pushed, with the newest at the front: a blank line, the kind's message, then
  // the square's own text.
  PushLogLine(s.log);
  s.log.front().clear();
  PushLogLine(s.log);
  s.log.front() = LandingMessage(square);
  PushLogLine(s.log);
  s.log.front() = square.text;
  session_.LogChanged();
  if (session_.observer)
    session_.observer->Landed(LandingEvent{s.current, walk, count, s.view.first + 2, square.kind},
                              s);
}

void Landing::PauseOverTick() {
  EndPause();
}

void Landing::PauseSkipClick() {
  EndPause();
}

void Landing::EndPause() {
  // The click handler and the timer are cleared before UM_EFFECT is sent, so a late tick or click
  // cannot end the pause a second time.
  session_.BoardClick = nullptr;
  session_.WaitNext.SetInterval(0);
  session_.Send(UM_EFFECT, 0, 0);
}

}  // namespace marupeko
