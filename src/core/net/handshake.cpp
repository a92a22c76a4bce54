// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/handshake.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <utility>

#include "core/data/sha256.h"
#include "core/data/words.h"
#include "core/net/net_race.h"
#include "core/race/null_screen.h"
#include "core/race/replay.h"
#include "core/race/roster.h"

namespace marupeko {
namespace {

// Fit for a reason the player reads: the readers' words name the file by
// its slot in the race.
constexpr const char* kSlotNames[kReplayFiles] = {"player 1's character", "player 2's character",
                                                  "tile archive", "board map"};

// Joins the parts end to end and hashes them once, so HashOf({a, b}) is the SHA-256 of a's bytes
// followed by b's. No length or separator goes between parts; the callers put a fixed text tag
// first and 32-byte shares after it.
Sha256Bytes HashOf(std::initializer_list<ByteView> parts) {
  Bytes all;
  for (ByteView p : parts) all.insert(all.end(), p.begin(), p.end());
  return Sha256(all);
}

}  // namespace

// The host brings every slot but Character2, and the guest brings only Character2, so each slot is
// brought by exactly one role.
bool Brings(Role role, ReplayFileSlot slot) {
  return role == Role::Host ? slot != Character2 : slot == Character2;
}

Sha256Bytes CommitmentTo(const Sha256Bytes& share, Role role) {
  // The role is in it: a side cannot commit to the other's commitment and
  // reveal the other's share back.
  const std::string tag = role == Role::Host ? "marupeko host's share" : "marupeko guest's share";
  // OnReveal recomputes this with the other side's role and compares the result with the hash from
  // its Commit.
  return HashOf({AsBytes(tag), share});
}

// Argument order matters. OnReveal passes the host's share first whichever side it runs on, so
// both machines get the same seed.
ChanceState ChanceFromShares(const Sha256Bytes& host, const Sha256Bytes& guest) {
  const std::string tag = "marupeko chance";
  const Sha256Bytes seed = HashOf({AsBytes(tag), host, guest});
  std::array<std::uint32_t, 8> words{};
  for (std::size_t i = 0; i < words.size(); ++i)
    for (std::size_t b = 0; b < 4; ++b) words[i] |= std::uint32_t(seed[4 * i + b]) << (8 * b);
  std::seed_seq seq(words.begin(), words.end());
  std::mt19937 engine(seq);
  // The reel's part of chance from the same seed: its digits are drawn, its
  // offset a whole cell, as a reel at rest has it.
  const std::uint32_t digits = std::uint32_t(engine());
  ChanceState chance;
  chance.reelNext = std::int32_t(digits % kReplayReelDigits);
  for (std::size_t i = 0; i < chance.reel.size(); ++i)
    chance.reel[i] = std::int32_t((digits >> (8 * (i + 1))) % kReplayReelDigits);
  chance.reelOffset = kReplayReelRows;
  std::ostringstream text;
  // Writes the engine's full state as text, which std::mt19937's operator>> can read back to
  // continue the same sequence.
  text << engine;
  chance.engine = text.str();
  return chance;
}

// The clock is manual, the seed fixed, and screen and sound are null. The result therefore depends
// only on the data and the rules the game plays by.
std::uint64_t RulesDigest(const LoadedReplay& race) {
  // Three computer races in a row on the data, from a fixed seed: every
  // landing of each goes into the digest.
  ManualScheduler gameClock;
  GameRandom random(20261218);
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{gameClock, random, sound}, screen, screen);
  game.TakeRaceData(race.data);
  struct Landings : RaceObserver {
    Fnv64 d;
    void Landed(const LandingEvent& l, const RaceState&) override {
      for (std::int64_t v : {std::int64_t(l.player), std::int64_t(l.walk), std::int64_t(l.count),
                             std::int64_t(l.square), std::int64_t(l.kind)})
        d.Add(v);
    }
    void ResultShown(int winner, std::int64_t gameMs) override {
      d.Add(winner);
      d.Add(gameMs);
    }
  } landings;
  // With both seats on the computer, no race waits for a press. The observer is detached before
  // returning because `landings` is a local.
  for (int p = 0; p < kPlayers; ++p) SetControl(game, p, Control::Computer);
  game.session.observer = &landings;
  // Plays at most three races, and stops early once CanStartRace says no. Each runs until the
  // Result phase or until kRaceLimitMs has passed since its start.
  for (int r = 0; r < 3 && game.CanStartRace(); ++r) {
    const std::int64_t start = gameClock.NowMs();
    game.StartRace();
    gameClock.RunUntilDone([&] { return game.session.CurrentPhase() == Phase::Result; },
                           start + kRaceLimitMs);
    // The race's length is digested even when the limit ended it.
    landings.d.Add(gameClock.NowMs() - start);
  }
  game.session.observer = nullptr;
  game.LeaveRace();
  return landings.d.h;
}

Handshake::Handshake(NetOffer offer) : offer_(std::move(offer)) {}

// Frames collect in out_ and leave only through TakeOut; nothing is written to the link from here.
void Handshake::Send(const NetMessage& message) {
  const Bytes frame = EncodeFrame(message);
  out_.insert(out_.end(), frame.begin(), frame.end());
}

Bytes Handshake::TakeOut() {
  // Empties the buffer, so each frame is handed out exactly once.
  return std::exchange(out_, {});
}

Bytes Handshake::Start() {
  // A repeated call, or one after the handshake ended, only hands out what is pending.
  if (started_ || state_ != State::Going) return TakeOut();
  started_ = true;
  Send(Hello{kNetProtocol, kGameVersion, offer_.role, offer_.name, offer_.control});
  for (std::size_t s = 0; s < kReplayFiles; ++s) {
    const auto slot = ReplayFileSlot(s);
    if (!Brings(offer_.role, slot)) continue;
    // Keeps this side's own files in files_, so files_ holds every slot once the other side's
    // files arrive.
    files_[s] = offer_.files[s];
    Send(FileMessage{slot, offer_.files[s]});
  }
  Send(Commit{CommitmentTo(offer_.share, offer_.role)});
  // Whatever came before this side started is answered now.
  AgreeWhenReady();
  RevealWhenReady();
  return TakeOut();
}

// Only the first failure counts. Queued frames are dropped, so a Goodbye is the last thing sent.
// `tell` is false when the other side already said Goodbye.
void Handshake::Refuse(std::string why, bool tell) {
  if (state_ != State::Going) return;
  state_ = State::Failed;
  problem_ = std::move(why);
  out_.clear();
  if (tell) Send(Goodbye{Goodbye::Refused, 0, problem_});
}

void Handshake::Take(const NetMessage& message) {
  if (state_ != State::Going) return;
  const auto outOfTurn = [&](const char* when) {
    Refuse(TextWith(Word::NetBadPeer, "why", std::string(MessageName(message)) + " " + when));
  };
  // A Goodbye ends the handshake at any point, even before a Hello.
  if (const auto* bye = std::get_if<Goodbye>(&message)) {
    Refuse(bye->reason == Goodbye::Left ? Text(Word::NetOtherLeft)
                                        : TextWith(Word::NetOtherRefused, "why", bye->why),
           false);
    return;
  }
  // OnFile needs the Hello's role to know which slots the other side brings.
  if (!helloIn_ && !std::holds_alternative<Hello>(message)) return outOfTurn("before Hello");
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Hello>) {
          if (helloIn_) return outOfTurn("again");
          OnHello(m);
        } else if constexpr (std::is_same_v<M, FileMessage>) {
          OnFile(m);
        } else if constexpr (std::is_same_v<M, Agree>) {
          OnAgree(m);
        } else if constexpr (std::is_same_v<M, Commit>) {
          // A second Commit is refused, so a commitment cannot be replaced after this side
          // reveals.
          if (commitIn_) return outOfTurn("again");
          commitIn_ = true;
          theirs_ = m;
          RevealWhenReady();
        } else if constexpr (std::is_same_v<M, Reveal>) {
          // On an ordered stream the other side's Commit and Agree come before its Reveal, and
          // taking those already sends this side's Reveal. A Reveal that arrives earlier is out of
          // turn.
          if (!revealSent_) return outOfTurn("before this side's");
          OnReveal(m);
        } else {
          // Inputs, marks, digests and the rest belong to NetRace, not here.
          outOfTurn("before the race");
        }
      },
      message);
}

void Handshake::OnHello(const Hello& hello) {
  helloIn_ = true;
  // Stored before the checks, so Other() shows the mismatched protocol or version as well.
  other_ = hello;
  if (hello.protocol != kNetProtocol)
    return Refuse(TextWith(Word::NetProtocolDiffers, {{"mine", std::to_string(kNetProtocol)},
                                                      {"theirs", std::to_string(hello.protocol)}}));
  if (hello.gameVersion != kGameVersion)
    return Refuse(
        TextWith(Word::NetVersionsDiffer, {{"mine", kGameVersion}, {"theirs", hello.gameVersion}}));
  // Two sides of one role would bring the same slots and sit in the same seat.
  if (hello.role == offer_.role) return Refuse(Text(Word::NetSameRole));
  AgreeWhenReady();
}

void Handshake::OnFile(FileMessage file) {
  // Refuses a file for a slot the other role does not bring, and a second file for a slot that
  // already came.
  if (!Brings(other_.role, file.slot) || fileIn_[file.slot])
    return Refuse(TextWith(Word::NetBadPeer, "why",
                           std::string("a file for the ") + kSlotNames[file.slot] +
                               (fileIn_[file.slot] ? " again" : " it does not bring")));
  fileIn_[file.slot] = true;
  files_[file.slot] = std::move(file.bytes);
  AgreeWhenReady();
}

void Handshake::AgreeWhenReady() {
  if (state_ != State::Going || agreeSent_ || !started_) return;
  // Waits until every slot the other side brings has arrived.
  for (std::size_t s = 0; s < kReplayFiles; ++s)
    if (Brings(other_.role, ReplayFileSlot(s)) && !fileIn_[s]) return;
  // The other side's files are read by the readers a registered file goes
  // through; a file they refuse ends the handshake with their reason.
  Result<RaceData> data = ReadCarriedFiles(files_);
  if (!data.ok()) return Refuse(TextWith(Word::NetFileRefused, "why", data.problem));
  Replay& r = race_.replay;
  r.gameVersion = kGameVersion;
  r.files = files_;
  // Seat index by role: the host sits at 0 and the guest at 1.
  const int me = SideOf(offer_.role), them = 1 - me;
  r.players[std::size_t(me)] = ReplaySide{offer_.name, offer_.control};
  r.players[std::size_t(them)] = ReplaySide{other_.name, other_.control};
  race_.data = *std::move(data);
  for (std::size_t s = 0; s < kReplayFiles; ++s) mine_.files[s] = Sha256(files_[s]);
  // Plays the races of RulesDigest here, before the Agree is sent.
  mine_.rules = RulesDigest(race_);
  agreeSent_ = true;
  Send(mine_);
  RevealWhenReady();
}

void Handshake::OnAgree(const Agree& agree) {
  // The other side's files come before its Agree on the stream. So if Start has run, this side's
  // Agree is already out when a proper one arrives.
  if (agreeIn_ || !agreeSent_) {
    // The agreement answers files; one that comes before all of them (or
    // twice) is out of turn.
    return Refuse(TextWith(Word::NetBadPeer, "why", agreeIn_ ? "Agree again" : "Agree too early"));
  }
  agreeIn_ = true;
  for (std::size_t s = 0; s < kReplayFiles; ++s)
    if (agree.files[s] != mine_.files[s])
      return Refuse(TextWith(Word::NetDataDiffer, "file", kSlotNames[s]));
  if (agree.rules != mine_.rules)
    return Refuse(TextWith(Word::NetRulesDiffer, "version", kGameVersion));
  RevealWhenReady();
}

void Handshake::RevealWhenReady() {
  // A share is revealed only after the other side's commitment is in and both sides' data agree.
  if (state_ != State::Going || revealSent_ || !commitIn_ || !agreeSent_ || !agreeIn_) return;
  revealSent_ = true;
  Send(Reveal{offer_.share});
}

void Handshake::OnReveal(const Reveal& reveal) {
  // Also refuses a share identical to this side's own.
  if (CommitmentTo(reveal.share, other_.role) != theirs_.hash || reveal.share == offer_.share)
    return Refuse(Text(Word::NetChanceBroken));
  const bool host = offer_.role == Role::Host;
  const Sha256Bytes& hostShare = host ? offer_.share : reveal.share;
  const Sha256Bytes& guestShare = host ? reveal.share : offer_.share;
  race_.replay.chance = ChanceFromShares(hostShare, guestShare);
  const std::string tag = "marupeko race";
  // A different tag from ChanceFromShares gives an id that differs from the chance's seed while
  // being the same on both machines.
  raceId_ = HashOf({AsBytes(tag), hostShare, guestShare});
  state_ = State::Ready;
}

}  // namespace marupeko
