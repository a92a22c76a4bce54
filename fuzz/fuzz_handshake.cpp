// SPDX-License-Identifier: GPL-3.0-or-later
// A guest meeting whatever a host sends: the handshake ends agreed on a race
// that reads and sets a game up, or refused with a reason and a goodbye;
// after it, the race takes whatever else comes and never crashes, runs past
// a mark or presses outside its door. The input's first frame, when it is a
// file for player 2, is the guest's own character; the rest is the host's
// stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/net/handshake.h"
#include "core/net/net_race.h"
#include "core/race/null_screen.h"
#include "core/race/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marupeko;
  FrameReader reader;
  reader.Feed(ByteView(data, size));
  std::vector<NetMessage> messages;
  while (std::optional<NetMessage> m = reader.Next()) messages.push_back(*std::move(m));
  NetOffer offer;
  offer.role = Role::Guest;
  offer.name = "guest";
  offer.control = 2;
  offer.share.fill(7);
  std::size_t next = 0;
  if (!messages.empty())
    if (const auto* own = std::get_if<FileMessage>(&messages[0]); own && own->slot == Character2) {
      offer.files[Character2] = own->bytes;
      next = 1;
    }
  Handshake guest(offer);
  guest.Start();
  for (; next < messages.size() && guest.state() == Handshake::State::Going; ++next)
    guest.Take(messages[next]);
  if (guest.state() == Handshake::State::Failed) {
    if (guest.Problem().empty()) __builtin_trap();
    return 0;
  }
  if (guest.state() != Handshake::State::Ready) return 0;

  ManualScheduler gameClock;
  GameRandom random(0);
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{gameClock, random, sound}, screen, screen);
  if (!SetUpRace(game, guest.Race()).ok()) __builtin_trap();
  NetRace race(game, gameClock, Role::Guest, guest.RaceId());
  RaceObservers observers{&race};
  game.session.observer = &observers;
  bool ended = false;
  race.ended = [&](const std::string& why) {
    if (why.empty()) __builtin_trap();
    ended = true;
  };
  game.StartRace();
  for (; next < messages.size() && !ended; ++next) {
    race.Receive(messages[next]);
    // A little game time after each: never past the host's mark while the
    // host owns the input.
    gameClock.Advance(200);
    if (race.Owner() == 0 && !race.Stopped() &&
        race.RaceMs() > std::max(race.TheirMark(), race.OwnedSinceMs()))
      __builtin_trap();
    if (game.session.CurrentPhase() == Phase::Result) break;
  }
  game.session.observer = nullptr;
  return 0;
}
