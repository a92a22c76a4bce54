// SPDX-License-Identifier: GPL-3.0-or-later
#include "race/walk.h"

#include <string>

#include "race/messages.h"
#include "race/pace.h"

namespace marupeko {
namespace {

// The distance labels count down to square 102.
inline constexpr std::int32_t kDistanceFrom = 102;

const char* const kHungerLine = "腹減った～～(x x)";
const char* const kGoalLine = "やったー＼(^O^)／、ゴーール";

}  // namespace

std::int32_t WalkLength(const RaceState& s, int playerNumber, std::int32_t squares) {
  if (playerNumber != 1 && playerNumber != 2) return 4;
  std::int32_t n = s.players[std::size_t(playerNumber - 1)].hungry ? squares / 2 : squares;
  if (n < 1) n = 1;
  return n * 4;
}

void SetWalkFrames(RaceState& s, int playerNumber, std::int32_t kind) {
  if (playerNumber == 1) {
    s.players[0].frame = kind;
    s.players[1].frame = SpriteRole::Wait;
  } else if (playerNumber == 2) {
    s.players[0].frame = SpriteRole::Wait;
    s.players[1].frame = kind;
  }
}

void StepAnimation(int dir, PlayerRecord& p, const RoleTable& roles) {
  p.quarter += dir;
  if (p.quarter > 3) {
    p.quarter -= 4;
    p.square += 1;
  } else if (p.quarter < 0) {
    p.quarter += 4;
    p.square -= 1;
  }
  p.frame += 1;
  // Frames stay inside the table even for a table without loop markers.
  if (p.frame < 0 || p.frame >= std::int32_t(roles.size())) p.frame = 1;
  if (roles[std::size_t(p.frame)] < 0) p.frame = -roles[std::size_t(p.frame)];
}

void LoseStamina(RaceState& s, int playerNumber) {
  if (playerNumber != 1 && playerNumber != 2) return;
  std::int32_t& stamina = s.players[std::size_t(playerNumber - 1)].stamina;
  stamina = stamina > 0 ? stamina - 1 : 0;
}

void PlayFootstep(Session& session, int playerNumber) {
  if (playerNumber != 1 && playerNumber != 2) return;
  const RaceState& s = session.State();
  const int sound = s.players[std::size_t(playerNumber - 1)].stepSound;
  if (sound == 1 && s.soundReady[0]) session.Sound().Play(0);
  if (sound == 2 && s.soundReady[1]) session.Sound().Play(1);
}

Walk::Walk(Session& session, BoardView& board) : session_(session), board_(board) {
  session_.Handle(UM_WALK,
                  [this](std::int64_t kind, std::int64_t squares) { OnWalk(kind, squares); });
}

void Walk::OnWalk(std::int64_t kind, std::int64_t squares) {
  RaceState& s = session_.State();
  const std::int32_t n = std::int32_t(squares);
  int interval = 0;
  switch (kind) {
    case WalkKind::Forward:
      s.stepsLeft = WalkLength(s, s.currentPlayer, n);
      s.stepDir = +1;
      interval = kPace.forwardTick;
      break;
    case WalkKind::Back:
      // Never halved: a hungry player is sent back the whole way.
      s.stepsLeft = n * 4;
      s.stepDir = -1;
      interval = kPace.backTick;
      break;
    case WalkKind::Bonus:
      s.stepsLeft = WalkLength(s, s.currentPlayer, n);
      s.stepDir = +1;
      interval = kPace.bonusTick;
      break;
    default:
      return;
  }
  session_.EnterPhase(Phase::Walking);
  SetWalkFrames(s, s.currentPlayer, std::int32_t(kind));
  s.walkKind = std::int32_t(kind);
  s.walkCount = n;
  session_.Timer1.SetInterval(interval);
  session_.Timer1.SetHandler([this] { WalkTick(); });
}

void Walk::WalkTick() {
  RaceState& s = session_.State();
  // The footstep test reads the quarter before this tick's scroll: a step
  // sounds on the second and fourth tick of every square.
  if (s.view.quarter % 2 == 1) PlayFootstep(session_, s.currentPlayer);
  if (s.players[0].visible) board_.RestoreBackground(0);
  if (s.players[1].visible) board_.RestoreBackground(1);
  board_.ScrollView(s.stepDir);

  const std::size_t walker = s.activePlayer == 1 ? 0 : 1;
  const std::size_t other = 1 - walker;
  PlayerRecord& w = s.players[walker];
  StepAnimation(s.stepDir, w, s.roles[walker]);
  board_.PlaceSprite(w);
  StepAnimation(0, s.players[other], s.roles[other]);
  board_.PlaceSprite(s.players[other]);
  if (w.quarter == 0) LoseStamina(s, int(walker) + 1);
  LabelColour& colour = s.labels[walker].staminaColour;
  if (w.stamina < 10) colour = LabelColour::Yellow;
  if (w.stamina == 0) colour = LabelColour::Red;

  // Hunger ends the walk where it stands. Stamina is lost on whole squares,
  // so only a walk begun at 0 or below stops a quarter into a square: the
  // walker is put back on the whole square the camera shows, the one it
  // lands on, before its background is saved.
  const bool turnsHungry = w.stamina <= 0 && !w.hungry;
  if (turnsHungry && w.quarter != 0) {
    w.square = s.view.first + 2;
    w.quarter = 0;
    board_.PlaceSprite(w);
  }

  board_.SaveBackground(0);
  board_.SaveBackground(1);
  s.stepsLeft -= 1;

  if (turnsHungry) {
    w.hungry = true;
    s.stepsLeft = 0;
    PushLogLine(s.log);
    s.log.front() = kHungerLine;
    session_.LogChanged();
  }
  const std::int32_t square = s.view.first + 2;
  if (square >= 0 && square < s.squareCount &&
      s.squares[std::size_t(square)].kind == SquareKind::Goal1) {
    const bool firstIn = s.players[0].state == PlayerState::FinishedFirst ||
                         s.players[1].state == PlayerState::FinishedFirst;
    w.state = firstIn ? PlayerState::FinishedSecond : PlayerState::FinishedFirst;
    s.stepsLeft = 0;
    PushLogLine(s.log);
    s.log.front() = kGoalLine;
    session_.LogChanged();
  }

  for (std::size_t i = 0; i < 2; ++i) {
    PlayerLabels& shown = s.labels[i];
    shown.distance = std::to_string(kDistanceFrom - s.players[i].square);
    shown.stamina = std::to_string(s.players[i].stamina);
    session_.Screen().ShowLabels(int(i), shown);
  }

  if (s.stepsLeft == 0) {
    session_.Timer1.ClearHandler();
    session_.Timer1.SetInterval(0);
    s.players[0].frame = SpriteRole::Walk;
    s.players[1].frame = SpriteRole::Walk;
    session_.Send(UM_LANDED, 0, 0);
  }
  if (s.players[0].visible) board_.DrawSprite(1);
  if (s.players[1].visible) board_.DrawSprite(2);
  board_.RedrawView();
}

}  // namespace marupeko
