// SPDX-License-Identifier: GPL-3.0-or-later
// The person model: one side played as a person would play it. Where its
// reel is slow enough to aim (PersonCanAim), the person presses start a
// second after the slot opens, as the computer does, watches the digits and
// presses stop on one that walks to the best square within reach; it sees
// a digit only once it shows in the reel and its press lands
// kPersonReactionMs after it decided. Where the reel is too fast it plays
// the turn as the computer does.
#pragma once

#include <array>
#include <cstdint>

#include "core/race/seat.h"
#include "core/race/session.h"

namespace marupeko {
class Game;
class ManualScheduler;
struct RaceState;
}  // namespace marupeko

namespace marupeko::sim {

// How long a person waits for the best digit before taking the first one
// it can react to.
inline constexpr std::int64_t kPersonPatienceMs = 30'000;

// What each digit 1 to 6 (index 0 to 5) is worth to player `index` from
// where it stands: the square its walk ends on after the square's own walk
// (back or on), a rest square four squares less, a stamina square two more,
// the goal more than any square.
std::array<std::int32_t, 6> DigitWorth(const RaceState& state, int index);

class PersonModel : public RaceObserver {
 public:
  PersonModel(Game& game, const ManualScheduler& clock) : game_(game), clock_(clock) {}
  // Gives the side back to the seat its control names.
  ~PersonModel() override;
  PersonModel(const PersonModel&) = delete;
  PersonModel& operator=(const PersonModel&) = delete;

  // The seat the person plays this race: 0 or 1.
  void SetSeat(int seat);
  int Seat() const { return seat_; }

  // Whether the person has a press to make, and when (game time).
  bool Waiting() const { return pressAt_ >= 0; }
  std::int64_t PressAt() const { return pressAt_; }
  // The press that falls due now: start.
  void Press();
  // After the clock moved: looks at the reel, and presses stop when it
  // shows the digit the person waits for.
  void Watch();

  // Stops aimed by the person, and all its stops, over the run.
  std::int64_t AimedStops() const { return aimed_; }
  std::int64_t Stops() const { return stops_; }

  void SlotOpened(int player) override;
  void PhaseChanged(Phase phase) override;
  void ReelStopped(const ReelStop& stop, const RaceState& race) override;

 private:
  // The person's hands on its side: they press where the reel lets them
  // aim; elsewhere the side's slot runs as the computer's.
  class Hands : public marupeko::Seat {
   public:
    bool Presses() const override { return aiming; }
    bool aiming = false;
  };

  Game& game_;
  const ManualScheduler& clock_;
  int seat_ = 0;
  Hands hands_;
  std::int64_t pressAt_ = -1;
  bool watching_ = false;
  std::int64_t spunAt_ = 0;
  int moves_ = 0;
  std::int32_t offset_ = 0;
  // When the digit of each place came into view: the one entering, then
  // the three cells; -1 while it has not.
  std::array<std::int64_t, 4> seenSince_{};
  std::array<bool, 6> wanted_{};
  std::int64_t aimed_ = 0, stops_ = 0;
};

}  // namespace marupeko::sim
