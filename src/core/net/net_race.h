// SPDX-License-Identifier: GPL-3.0-or-later
// A race between two machines in lockstep. Both run the same race from the
// same data and chance; only a person's inputs travel. At each moment one
// side owns the input (the side whose person's slot is open, or whose
// person's landing pause it is) or nobody does. The owner never waits: its
// person presses as at one machine, and it tells the other side each input
// and, as its game time goes on, "nothing from me before game time T"
// (a mark). The other side never lets its game time pass the owner's last
// mark, and presses each input at the game time it was pressed at, after
// everything due then, as the owner did. A digest of the race at every stop
// is sent both ways; the first turn they differ at stops the race on both.
// Nothing here touches a socket: frames go out through `send`, messages
// come in through Receive, and the link's drops are told.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/net/frames.h"
#include "core/race/game.h"

namespace marupeko {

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
  // How often the owner tells its game time, in game milliseconds.
  std::int64_t markEveryMs = 50;

  // A press of this machine's person: taken only while this side owns the
  // input and the race takes it.
  bool LocalInput(RaceInput input);
  // A message from the other side.
  void Receive(const NetMessage& message);
  // The driver calls it as its clock moves: the owner tells its game time.
  void Poll();
  // The link dropped; the race goes on as far as it can alone. Once it is
  // back, LinkUp says how much of the other side arrived, so each sends
  // again what the other has not seen.
  void LinkDown() { linkUp_ = false; }
  void LinkUp();
  bool Linked() const { return linkUp_; }

  // Whose input it is now: a player's index, or -1 for nobody.
  int Owner() const { return owner_; }
  bool OwnedHere() const { return owner_ == me_; }
  int LocalSide() const { return me_; }
  bool Stopped() const { return stopped_; }
  // Game time since the race started, and the other side's last mark.
  std::int64_t RaceMs() const { return clock_.NowMs() - startMs_; }
  std::int64_t TheirMark() const { return theirMark_; }
  // Frames sent so far, and their bytes (the data before the race apart).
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
  bool running_ = false, stopped_ = false, linkUp_ = true;
  bool endMark_ = false;  // this side's turn at the input ended: tell its game time
  std::int64_t startMs_ = 0;
  int owner_ = -1;
  std::int64_t markSent_ = -1;  // the last mark told, since the start
  std::int64_t theirMark_ = 0;  // the other side's, since the start
  std::vector<InputMessage> sent_;
  std::deque<InputMessage> waiting_;  // the other side's, not pressed yet
  std::uint32_t received_ = 0;
  std::vector<std::uint64_t> mine_, theirs_;  // digests by turn, from turn 1
  std::size_t compared_ = 0;
  Scheduler::Token posted_ = 0, wake_ = 0;
  std::size_t bytesSent_ = 0;
};

}  // namespace marupeko
