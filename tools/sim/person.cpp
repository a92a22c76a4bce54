// SPDX-License-Identifier: GPL-3.0-or-later
#include "person.h"

#include <algorithm>

#include "core/data/character_sheet.h"
#include "core/platform/scheduler.h"
#include "core/race/game.h"
#include "core/race/pace.h"

namespace marupeko::sim {

std::array<std::int32_t, 6> DigitWorth(const RaceState& s, int index) {
  std::array<std::int32_t, 6> worth{};
  if (!IsPlayer(index)) return worth;
  const PlayerRecord& p = s.players[std::size_t(index)];
  const std::int32_t count = s.squareCount;
  std::int32_t goal = count - 1;
  for (std::int32_t q = 0; q < count; ++q)
    if (s.squares[std::size_t(q)].kind == SquareKind::Goal1) {
      goal = q;
      break;
    }
  for (std::int32_t digit = 1; digit <= 6; ++digit) {
    std::int32_t square = p.square, stamina = p.stamina;
    bool hungry = p.hungry;
    // A walk forward as the game walks it: a stamina point a square, half
    // as far when hungry, ended by turning hungry or by the goal.
    auto forward = [&](std::int32_t n) {
      n = hungry ? n / 2 : n;
      for (std::int32_t k = 0; k < std::max(n, 1) && square < goal; ++k) {
        if (stamina <= 0 && !hungry) {
          hungry = true;
          return;
        }
        ++square;
        stamina = stamina > 0 ? stamina - 1 : 0;
        if (stamina <= 0 && !hungry) {
          hungry = true;
          return;
        }
      }
    };
    forward(digit);
    // Back and advance squares walk on at once; a few links are enough to
    // judge by (the authoring tool refuses chains that go round).
    for (int link = 0; link < 8 && square < goal; ++link) {
      const Square& q = s.squares[std::size_t(std::clamp(square, 0, count - 1))];
      const std::int32_t value = std::clamp(q.value, -count, count);
      const SquareEffect effect = KindRow(q.kind).effect;
      if (effect == SquareEffect::WalkBack)
        square = std::clamp(square - value, 0, count - 1);
      else if (effect == SquareEffect::WalkOn && value > 0)
        forward(value);
      else
        break;
    }
    std::int32_t w = square * 4;
    if (square >= goal) w = 1'000'000;
    const SquareEffect effect =
        KindRow(s.squares[std::size_t(std::clamp(square, 0, count - 1))].kind).effect;
    if (w < 1'000'000 && effect == SquareEffect::Rest) w -= 16;
    if (w < 1'000'000 && effect == SquareEffect::Feed) w += 8;
    worth[std::size_t(digit - 1)] = w;
  }
  return worth;
}

PersonModel::~PersonModel() {
  game_.SetSeat(seat_, nullptr);
}

void PersonModel::SetSeat(int seat) {
  game_.SetSeat(seat_, nullptr);
  seat_ = seat;
  hands_.aiming = false;
  game_.SetSeat(seat_, &hands_);
}

void PersonModel::PhaseChanged(Phase phase) {
  // Whether the person can aim is settled when the slot opens; the pace may
  // have changed on the square before (a slowing square), so it is looked
  // at again on every pan to the next player.
  if (phase != Phase::CameraPan && phase != Phase::Opening) return;
  const PlayerRecord& p = game_.State().players[std::size_t(seat_)];
  hands_.aiming = PersonCanAim(p.spinInterval, p.spinStep, p.arrowRow);
}

void PersonModel::SlotOpened(int player) {
  if (player != seat_ || !hands_.aiming) return;
  pressAt_ = clock_.NowMs() + kPace.computerSpin;
}

void PersonModel::Press() {
  pressAt_ = -1;
  if (!game_.ClickSlotButton()) return;
  const RaceState& s = game_.State();
  const std::int64_t now = clock_.NowMs();
  watching_ = true;
  spunAt_ = now;
  moves_ = game_.reel.SpinMoves();
  offset_ = s.reel.reelOffset;
  seenSince_ = {offset_ < kReelCell ? now : -1, now, now, now};
  const std::array<std::int32_t, 6> worth = DigitWorth(s, seat_);
  const std::int32_t best = *std::max_element(worth.begin(), worth.end());
  for (std::size_t d = 0; d < worth.size(); ++d) wanted_[d] = worth[d] == best;
}

void PersonModel::Watch() {
  if (!watching_) return;
  if (game_.session.CurrentPhase() != Phase::ReelSpinning) {
    watching_ = false;
    return;
  }
  const int moves = game_.reel.SpinMoves();
  if (moves == moves_) return;
  const RaceState& s = game_.State();
  const SlotReelState& r = s.reel;
  const std::int64_t now = clock_.NowMs();
  // A move that lets the next digit in fully shifts every cell down one.
  if (r.reelOffset >= offset_) {
    seenSince_[3] = seenSince_[2];
    seenSince_[2] = seenSince_[1];
    seenSince_[1] = seenSince_[0] >= 0 ? seenSince_[0] : now;
    seenSince_[0] = -1;
  }
  if (seenSince_[0] < 0 && r.reelOffset < kReelCell) seenSince_[0] = now;
  moves_ = moves;
  offset_ = r.reelOffset;

  // A stop asked for before the next move walks, once the next digit is
  // in, what is now at the arrow's place less one (the digit entering for
  // the top row). The press may land anywhere until that move.
  const PlayerRecord& p = s.players[std::size_t(seat_)];
  const int row = std::clamp(p.arrowRow, 0, 2);
  const std::int32_t digit = row == 0 ? r.reelNext : r.reel[std::size_t(row - 1)];
  const std::int64_t seen = seenSince_[std::size_t(row)];
  const bool canReact = seen >= 0 && seen + kPersonReactionMs <= now + p.spinInterval;
  const bool wanted = digit >= 0 && digit < 6 && wanted_[std::size_t(digit)];
  // Out of patience, the person takes whatever comes.
  if ((canReact && wanted) || now - spunAt_ >= kPersonPatienceMs) {
    watching_ = false;
    game_.ClickSlotButton();
  }
}

void PersonModel::ReelStopped(const ReelStop& stop, const RaceState& /*race*/) {
  if (stop.player != seat_) return;
  ++stops_;
  if (stop.byPerson) ++aimed_;
}

}  // namespace marupeko::sim
