// SPDX-License-Identifier: GPL-3.0-or-later
// Two games agree on a race before it starts. Each says who it is (the
// protocol, the game's version, its player's name and controller), sends the
// data it brings (the guest its character, the host its character, the board
// and the tiles), reads the other's with the same readers as a file a player
// registers, and both compare what they made of the agreed data: each file's
// SHA-256 and a digest of a few computer races played on it, so a change of
// rules under an unchanged version is caught before the race. The race's
// chance comes from both: each commits to the SHA-256 of a share of random
// bytes, and reveals the share only once the other's commitment is in, so
// neither can choose the chance after seeing the other's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/data/replay_file.h"
#include "core/net/frames.h"

namespace marupeko {

// What a side brings to a race over a network.
struct NetOffer {
  Role role = Role::Host;
  std::string name;
  std::int32_t control = 2;  // Control::Person or Control::Computer
  // The files of this side's slots (the host: Character1, TileFile,
  // BoardFile; the guest: Character2); the others stay empty.
  std::array<Bytes, kReplayFiles> files;
  // This side's share of the race's chance: random bytes the caller draws
  // (the core draws nothing itself).
  Sha256Bytes share{};
};

// The slots a side of `role` brings.
bool Brings(Role role, ReplayFileSlot slot);

// The commitment of a side of `role` to its share.
Sha256Bytes CommitmentTo(const Sha256Bytes& share, Role role);
// The race's chance from both shares, the host's first: the same on both
// machines, and neither side's alone.
ChanceState ChanceFromShares(const Sha256Bytes& host, const Sha256Bytes& guest);
// A few computer races played on `race`'s data, digested: two games that play
// by the same rules give the same.
std::uint64_t RulesDigest(const LoadedReplay& race);

class Handshake {
 public:
  explicit Handshake(NetOffer offer);

  enum class State { Going, Ready, Failed };
  State state() const { return state_; }
  // The frames to send at once: the hello, this side's files, its commitment.
  Bytes Start();
  // A message from the other side. What to send in answer collects in
  // TakeOut(); a message that does not belong fails the handshake.
  void Take(const NetMessage& message);
  // The frames to send now (a Goodbye with the reason after a failure).
  Bytes TakeOut();
  // Why it failed, in the player's words.
  const std::string& Problem() const { return problem_; }
  // Once Ready: the race both sides play (its data read, the names,
  // controllers and chance agreed; no stops or inputs yet), and its id.
  const LoadedReplay& Race() const { return race_; }
  const Sha256Bytes& RaceId() const { return raceId_; }
  // The other side's hello, once it has come.
  const Hello& Other() const { return other_; }

 private:
  void Refuse(std::string why, bool tell = true);
  void OnHello(const Hello& hello);
  void OnFile(FileMessage file);
  void OnAgree(const Agree& agree);
  void OnReveal(const Reveal& reveal);
  void AgreeWhenReady();
  void RevealWhenReady();
  void Send(const NetMessage& message);

  NetOffer offer_;
  State state_ = State::Going;
  std::string problem_;
  Bytes out_;
  bool started_ = false;
  bool helloIn_ = false;
  Hello other_;
  std::array<bool, kReplayFiles> fileIn_{};
  std::array<Bytes, kReplayFiles> files_;
  bool agreeSent_ = false;
  Agree mine_;
  bool agreeIn_ = false;
  bool commitIn_ = false;
  Commit theirs_;
  bool revealSent_ = false;
  LoadedReplay race_;
  Sha256Bytes raceId_{};
};

}  // namespace marupeko
