// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/race/walk.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "core/data/words.h"
#include "core/race/messages.h"
#include "core/race/pace.h"

namespace marupeko {
namespace {

// The distance labels count down to square 102.
inline constexpr std::int32_t kDistanceFrom = 102;

void WriteAnyNumber(std::string& label, std::int32_t n) {
  char digits[12];
  const std::size_t length =
      std::size_t(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  label.assign(digits, length);
}

// What std::to_string writes, written over `label` in place: a walk's tick
// rewrites four labels.
inline void WriteNumber(std::string& label, std::int32_t n) {
  // The usual case: a distance or a stamina of one or two digits, over one
  // as long.
  if (n >= 0 && n < 10 && label.size() == 1) {
    label[0] = char('0' + n);
  } else if (n >= 10 && n < 100 && label.size() == 2) {
    label[0] = char('0' + n / 10);
    label[1] = char('0' + n % 10);
  } else {
    WriteAnyNumber(label, n);
  }
}

// Four quarter steps a square. A board's values are bounded where it is
// read; a walk held to what an int counts keeps a value past that bound from
// overflowing here.
std::int32_t Quarters(std::int64_t squares) {
  constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max() / 4;
  return std::int32_t(std::clamp(squares, -kLongest, kLongest) * 4);
}

}  // namespace

std::int32_t WalkLength(const RaceState& s, int index, std::int32_t squares) {
  if (!IsPlayer(index)) return 4;
  std::int32_t n = s.players[std::size_t(index)].hungry ? squares / 2 : squares;
  if (n < 1) n = 1;
  return Quarters(n);
}

void SetWalkFrames(RaceState& s, int index, std::int32_t kind) {
  if (!IsPlayer(index)) return;
  for (int i = 0; i < kPlayers; ++i)
    s.players[std::size_t(i)].frame = i == index ? kind : SpriteRole::Wait;
}

void LoseStamina(RaceState& s, int index) {
  if (!IsPlayer(index)) return;
  std::int32_t& stamina = s.players[std::size_t(index)].stamina;
  stamina = stamina > 0 ? stamina - 1 : 0;
}

void PlayFootstep(Session& session, int index) {
  if (!IsPlayer(index)) return;
  const RaceState& s = session.State();
  const int sound = s.players[std::size_t(index)].stepSound;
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
      stepsLeft_ = WalkLength(s, s.current, n);
      stepDir_ = +1;
      interval = kPace.forwardTick;
      break;
    case WalkKind::Back:
      // Never halved: a hungry player is sent back the whole way.
      stepsLeft_ = Quarters(n);
      stepDir_ = -1;
      interval = kPace.backTick;
      break;
    case WalkKind::Bonus:
      stepsLeft_ = WalkLength(s, s.current, n);
      stepDir_ = +1;
      interval = kPace.bonusTick;
      break;
    default:
      return;
  }
  session_.EnterPhase(Phase::Walking);
  SetWalkFrames(s, s.current, std::int32_t(kind));
  kind_ = std::int32_t(kind);
  count_ = n;
  // Where the screen shows nothing, no step is seen and the landing is the
  // first thing that reads the walk: one wake-up when the last step would
  // fall due, which takes every step in turn.
  stepsInOneGo_ = board_.Shown() ? 1 : StepsToLanding();
  session_.Timer1.SetInterval(interval * stepsInOneGo_);
  session_.Timer1.SetHandler<&Walk::WalkTick>(this);
}

void Walk::Reset() {
  kind_ = count_ = stepsLeft_ = stepDir_ = 0;
  stepsInOneGo_ = 1;
}

int Walk::StepsToLanding() const {
  constexpr int kMostInOneGo = 100'000;
  const RaceState& s = session_.State();
  // What Step reads to end a walk, followed on copies.
  const int walker = IsPlayer(s.slotPlayer) ? s.slotPlayer : 1;
  const PlayerRecord& w = s.players[std::size_t(walker)];
  ViewWindow view = s.view;
  std::int32_t quarter = w.quarter;
  std::int32_t stamina = w.stamina;
  std::int32_t stepsLeft = stepsLeft_;
  for (int step = 1; step <= kMostInOneGo; ++step) {
    marupeko::ScrollView(view, stepDir_, s.squareCount);
    quarter += stepDir_;
    if (quarter > 3) quarter -= 4;
    if (quarter < 0) quarter += 4;
    if (quarter == 0) stamina = stamina > 0 ? stamina - 1 : 0;
    stepsLeft -= 1;
    if (stamina <= 0 && !w.hungry) return step;
    const std::int32_t square = view.first + 2;
    if (square >= 0 && square < s.squareCount &&
        s.squares[std::size_t(square)].kind == SquareKind::Goal1)
      return step;
    if (stepsLeft == 0) return step;
  }
  return 1;
}

void Walk::WalkTick() {
  for (int step = 1; step < stepsInOneGo_; ++step)
    if (Step()) return;
  Step();
}

bool Walk::Step() {
  RaceState& s = session_.State();
  const bool shown = board_.Shown();
  // The footstep test reads the quarter before this tick's scroll: a step
  // sounds on the second and fourth tick of every square.
  if (s.view.quarter % 2 == 1) PlayFootstep(session_, s.current);
  if (shown)
    for (int i = 0; i < kPlayers; ++i)
      if (s.players[std::size_t(i)].visible) board_.RestoreBackground(i);
  board_.ScrollView(stepDir_);

  // The walker is the slot's player; the other stands and idles.
  const int walker = IsPlayer(s.slotPlayer) ? s.slotPlayer : 1;
  PlayerRecord& w = s.players[std::size_t(walker)];
  if (shown) {
    for (int i = 0; i < kPlayers; ++i) {
      PlayerRecord& p = s.players[std::size_t(i)];
      StepAnimation(i == walker ? stepDir_ : 0, p, s.roles[std::size_t(i)]);
      board_.PlaceSprite(p);
    }
  } else {
    // No frame is drawn, and the landing puts both frames back: only the
    // walker's place moves.
    w.quarter += stepDir_;
    if (w.quarter > 3) {
      w.quarter -= 4;
      w.square += 1;
    } else if (w.quarter < 0) {
      w.quarter += 4;
      w.square -= 1;
    }
  }
  if (w.quarter == 0) LoseStamina(s, walker);
  LabelColour& colour = s.labels[std::size_t(walker)].staminaColour;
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
    if (shown) board_.PlaceSprite(w);
  }

  if (shown)
    for (int i = 0; i < kPlayers; ++i) board_.SaveBackground(i);
  stepsLeft_ -= 1;

  if (turnsHungry) {
    w.hungry = true;
    stepsLeft_ = 0;
    PushLogLine(s.log);
    s.log.front() = Text(Word::HungerLine);
    session_.LogChanged();
  }
  const std::int32_t square = s.view.first + 2;
  if (square >= 0 && square < s.squareCount &&
      s.squares[std::size_t(square)].kind == SquareKind::Goal1) {
    const bool firstIn = s.players[0].state == PlayerState::FinishedFirst ||
                         s.players[1].state == PlayerState::FinishedFirst;
    w.state = firstIn ? PlayerState::FinishedSecond : PlayerState::FinishedFirst;
    stepsLeft_ = 0;
    PushLogLine(s.log);
    s.log.front() = Text(Word::GoalLine);
    session_.LogChanged();
  }

  if (shown)
    for (int i = 0; i < kPlayers; ++i) {
      PlayerLabels& labels = s.labels[std::size_t(i)];
      const PlayerRecord& p = s.players[std::size_t(i)];
      WriteNumber(labels.distance, kDistanceFrom - p.square);
      WriteNumber(labels.stamina, p.stamina);
      session_.Screen().ShowLabels(i, labels);
    }

  const bool ended = stepsLeft_ == 0;
  if (ended) {
    session_.Timer1.ClearHandler();
    session_.Timer1.SetInterval(0);
    for (PlayerRecord& p : s.players) p.frame = SpriteRole::Walk;
    session_.Send(UM_LANDED, kind_, count_);
  }
  if (shown) {
    for (int i = 0; i < kPlayers; ++i)
      if (s.players[std::size_t(i)].visible) board_.DrawSprite(i);
    board_.RedrawView();
  }
  return ended;
}

}  // namespace marupeko
