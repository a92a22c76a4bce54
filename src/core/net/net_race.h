// SPDX-License-Identifier: GPL-3.0-or-later
// A race between two machines in lockstep. Both run the same race from the
// same data and chance; only a person's inputs travel. At each moment one
// side owns the input (the side whose person's slot is open, or whose
// person's landing pause it is) or nobody does. The owner never waits: its
// person presses as at one machine, and it tells the other side each input
// and, as its game time goes on, "nothing from me before game time T"
// (a mark). The other side never lets its game time pass the owner's last
// mark, and presses each input at the game time it was pressed at, after
// everything due then, as the owner did. A digest of the race at every stop,
// and at its result, is sent both ways; the first they differ at stops the
// race on both.
// Nothing here touches a socket: frames go out through `send`, messages
// come in through Receive, and the link's drops are told.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/net/frames.h"
#include "core/race/game.h"

namespace marupeko {

// A 64-bit FNV-1a digest of numbers, each as its eight bytes: what the two
// sides compare of a race and of the trial races the handshake plays.
struct Fnv64 {
  std::uint64_t h = 1469598103934665603ull;
  void Add(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= std::uint8_t(std::uint64_t(v) >> (8 * i));
      h *= 1099511628211ull;
    }
  }
};

// The race as it stands at a stop, digested: the stop, its game time since
// the race started, both players' records and what chance draws next.
std::uint64_t RaceDigest(const Game& game, const ReelStop& stop, std::int64_t raceMs);

class NetRace : public RaceObserver {
 public:
  // `game` must have the agreed race set up (TakeRaceData, names,
  // controllers, chance) and not be running; `role` is this side's. Make it
  // one of the session's observers before the race starts. The other side's
  // person is given a seat of its own at once.
  NetRace(Game& game, Scheduler& gameClock, Role role, const Sha256Bytes& raceId);
  ~NetRace() override;
  NetRace(const NetRace&) = delete;
  NetRace& operator=(const NetRace&) = delete;

  // Frames to the other side.
  std::function<void(Bytes frame)> send;
  // The race cannot go on (a split, a peer that broke the rules, or the
  // other side said goodbye): why, in the player's words. The race stands
  // still from then; the caller leaves it.
  std::function<void(const std::string& why)> ended;
  // The other side's player paused the race, or let it go on. Each machine
  // holds its own game clock; the lockstep needs nothing more, since a held
  // owner tells no new game time.
  std::function<void(bool paused)> pausedThere;
  // The host chose the pace both play at (the guest hears it; the host's
  // own choice is told by LocalPace).
  std::function<void(int rate)> paceThere;
  // How often at most the owner tells its game time, in game milliseconds,
  // while something runs.
  std::int64_t markEveryMs = 50;

  // A press of this machine's person: taken only while this side owns the
  // input and the race takes it. The press runs inside the game clock's run,
  // at the game time it is taken at, after everything due then.
  bool LocalInput(RaceInput input);
  // This machine's player paused the race or let it go on: the other side
  // is told (sent again after a drop, if it changed meanwhile).
  void LocalPause(bool paused);
  // The host's player chose the pace: the guest is told (and told again
  // after a drop). Only the host chooses; a guest's choice is not sent.
  void LocalPace(int rate);
  // A message from the other side.
  void Receive(const NetMessage& message);
  // The driver calls it as its clock moves: the owner tells its game time.
  void Poll();
  // The link dropped; the race goes on as far as it can alone. LinkUp, on a
  // new connection, says how much of the other side arrived; nothing else
  // goes until the other side has said the same, and then each sends again
  // what the other has not seen, in order.
  void LinkDown() { linkUp_ = false; }
  void LinkUp();

  // Whose input it is now: a player's index, or -1 for nobody; and the game
  // time (since the start) it became so.
  int Owner() const { return owner_; }
  std::int64_t OwnedSinceMs() const { return ownedSince_; }
  bool OwnedHere() const { return owner_ == me_; }
  int LocalSide() const { return me_; }
  bool Stopped() const { return stopped_; }
  // Every digest so far, the result's included once it is shown, came from
  // the other side and matched: the race as shown is the other side's too.
  bool Confirmed() const {
    return resultDigested_ && compared_ == mine_.size() && theirs_.size() == mine_.size();
  }
  // Game time since the race started, and the other side's last mark.
  std::int64_t RaceMs() const { return clock_.NowMs() - startMs_; }
  std::int64_t TheirMark() const { return theirMark_; }
  // The bytes of the frames made so far (the data before the race apart).
  std::size_t BytesSent() const { return bytesSent_; }

  void RaceStarted(const RaceStart& start) override;
  void PhaseChanged(Phase phase) override;
  void ReelStopped(const ReelStop& stop, const RaceState& race) override;
  void ResultShown(int winner, std::int64_t gameMs) override;

 private:
  class RemoteSeat : public Seat {
   public:
    explicit RemoteSeat(NetRace& race) : race_(race) {}
    bool Presses() const override { return true; }
    void InputWanted(Session&, int, Phase) override { race_.Later(); }

   private:
    NetRace& race_;
  };

  void Send(const NetMessage& message);
  void SendMark();
  void Digest(std::uint64_t digest);
  void PressHere();
  void Fail(std::string why, Goodbye::Reason reason, std::uint32_t turn);
  void Split(std::uint32_t turn);
  void Limit();
  void Later();
  void WakeAt(std::int64_t gameMs);
  void CancelWakes();
  void Pump();
  void Compare();

  Game& game_;
  Scheduler& clock_;
  int me_, them_;
  Sha256Bytes raceId_;
  RemoteSeat remote_{*this};
  bool remotePerson_ = false;  // the other side's player presses
  bool running_ = false, stopped_ = false, linkUp_ = true;
  bool awaitingResume_ = false;  // a new connection, before the other side's Resume
  bool endMark_ = false;         // this side's turn at the input ended: tell its game time
  std::int64_t startMs_ = 0;
  int owner_ = -1;
  std::int64_t ownedSince_ = 0;
  std::int64_t markSent_ = -1;   // the last mark made, since the start
  std::int64_t dueAtMark_ = -1;  // the clock's next wake-up when it was made
  std::int64_t theirMark_ = 0;   // the other side's, since the start
  std::vector<InputMessage> sent_;
  std::deque<InputMessage> waiting_;  // the other side's, not pressed yet
  std::uint32_t received_ = 0;
  std::vector<std::uint64_t> mine_, theirs_;  // digests by turn, from turn 1
  std::size_t compared_ = 0;
  bool resultDigested_ = false;
  std::optional<Goodbye> goodbye_;  // this side's last word, told again on a resume
  // A press of this side's person, while it runs inside the clock's run.
  RaceInput pressKind_ = RaceInput::SlotButton;
  bool pressTaken_ = false;
  Scheduler::Token posted_ = 0, wake_ = 0;
  std::size_t bytesSent_ = 0;
  int rate_ = 0;         // the pace the host chose; 0 until it has
  bool paused_ = false;  // by either side, as this side last heard
};

}  // namespace marupeko
