// SPDX-License-Identifier: GPL-3.0-or-later
// A race between two machines, with no socket: two games on two manual
// clocks joined by a seeded in-memory link that delays, jitters, stalls and
// cuts. The golden scripts' persons press on their own machines; both sides
// must keep the same race as one machine would, and a race that splits must
// stop on both. Then the frames and the handshake on their own.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>

#include "core/data/sha256.h"
#include "core/data/words.h"
#include "core/net/frames.h"
#include "core/net/handshake.h"
#include "core/net/net_race.h"
#include "golden_script.h"

namespace marupeko {
namespace {

// How the link behaves: a delay and a seeded jitter on each frame (frames
// never overtake each other, as on a stream), and stalls during which
// nothing arrives.
struct LinkProfile {
  const char* name;
  std::int64_t delayMs = 0;
  std::int64_t jitterMs = 0;
  std::int64_t stallEveryMs = 0;  // 0: never
  std::int64_t stallForMs = 0;
};

class Link {
 public:
  Link(const LinkProfile& profile, std::uint32_t seed) : profile_(profile), random_(seed) {}

  // Changes a frame from side `from` on its way; empty leaves it.
  std::function<void(int from, NetMessage&)> tamper;

  void Send(int from, Bytes frame, std::int64_t now) {
    if (!up) return;
    Pipe& pipe = pipes_[std::size_t(from)];
    if (tamper) {
      FrameReader reader;
      reader.Feed(frame);
      std::optional<NetMessage> m = reader.Next();
      if (m) {
        tamper(from, *m);
        frame = EncodeFrame(*m);
      }
    }
    std::int64_t at = now + profile_.delayMs;
    if (profile_.jitterMs > 0)
      at += std::uniform_int_distribution<std::int64_t>(0, profile_.jitterMs)(random_);
    if (profile_.stallEveryMs > 0 && at % profile_.stallEveryMs < profile_.stallForMs)
      at += profile_.stallForMs - at % profile_.stallEveryMs;
    at = std::max(at, pipe.lastAt);
    pipe.lastAt = at;
    bytes += frame.size();
    pipe.flight.emplace_back(at, std::move(frame));
  }

  // What has arrived at side `to` by `now`, as messages; a frame that does
  // not read fails the test.
  std::vector<NetMessage> Arrive(int to, std::int64_t now) {
    Pipe& pipe = pipes_[std::size_t(1 - to)];
    std::vector<NetMessage> out;
    while (!pipe.flight.empty() && pipe.flight.front().first <= now) {
      EXPECT_TRUE(pipe.reader.Feed(pipe.flight.front().second)) << pipe.reader.Problem();
      pipe.flight.pop_front();
      while (std::optional<NetMessage> m = pipe.reader.Next()) out.push_back(*std::move(m));
    }
    return out;
  }

  // The connection is lost with everything on its way; a new one starts
  // clean.
  void Cut() {
    up = false;
    for (Pipe& p : pipes_) p = Pipe{};
  }

  bool up = true;
  std::size_t bytes = 0;

 private:
  struct Pipe {
    std::deque<std::pair<std::int64_t, Bytes>> flight;
    std::int64_t lastAt = 0;
    FrameReader reader;
  };
  LinkProfile profile_;
  std::mt19937 random_;
  std::array<Pipe, 2> pipes_;
};

// The golden script's persons, each at the machine of its side: one count
// of stops for both, as at one machine.
struct Persons {
  const Script& script;
  std::size_t stop = 0;
};

// One machine: a game on its own manual clock, a recorder, the lockstep.
struct Machine {
  // `paced`: on the game's own clock, which a wall clock drives at the
  // wall's pace, instead of a manual one stepped from wake-up to wake-up.
  Machine(const LoadedReplay& race, Role role, std::int64_t startWallMs, bool paced = false)
      : paced_(paced ? std::make_unique<PacedScheduler>([this] { return wallNow; }) : nullptr),
        game(CoreServices{Clock(), random, sound}, screen, screen),
        recorder(race.replay.files),
        start(startWallMs) {
    EXPECT_TRUE(SetUpRace(game, race).ok());
    net = std::make_unique<NetRace>(game, Clock(), role, Sha256Bytes{1, 2, 3});
    observers =
        std::make_unique<RaceObservers>(std::initializer_list<RaceObserver*>{&recorder, net.get()});
    game.session.observer = observers.get();
    net->ended = [this](const std::string& why) { ended = why; };
  }
  ~Machine() { game.session.observer = nullptr; }

  Phase phase() const { return game.session.CurrentPhase(); }
  bool Done() const { return phase() == Phase::Result || net->Stopped(); }

  // The person here presses as the script says, when the input is ours.
  void Act(Persons& persons) {
    for (int presses = 0; presses < 4; ++presses) {
      const Phase now = phase();
      const bool entered = now != lastPhase;
      lastPhase = now;
      if (!net->OwnedHere()) return;
      const Script& s = persons.script;
      if (now == Phase::SlotWaitingForPerson) {
        EXPECT_TRUE(net->LocalInput(RaceInput::SlotButton));
      } else if (now == Phase::ReelSpinning && !s.stops.empty() &&
                 game.reel.SpinMoves() >= s.stops[persons.stop % s.stops.size()]) {
        EXPECT_TRUE(net->LocalInput(RaceInput::SlotButton));
        ++persons.stop;
      } else if (now == Phase::LandingPause && entered && s.pauseClicks) {
        EXPECT_TRUE(net->LocalInput(RaceInput::Board));
      } else {
        return;
      }
    }
  }

  // Runs the game up to wall time `wall`: each wake-up at its own time, the
  // person looking after each, never past the limit the lockstep sets.
  Scheduler& Clock() { return paced_ ? static_cast<Scheduler&>(*paced_) : clock; }

  void RunTo(std::int64_t wall, Persons& persons) {
    const std::int64_t target = wall - start;
    if (target < 0) return;
    if (!started) {
      started = true;
      game.StartRace();
    }
    if (paced_) {
      // As the window drives it: what is due by the wall clock, the person
      // looking, what is due again.
      wallNow = wall;
      paced_->RunDue();
      Act(persons);
      paced_->RunDue();
      net->Poll();
      return;
    }
    for (int guard = 0; guard < 100000; ++guard) {
      Act(persons);
      clock.RunPosted();
      const std::int64_t next = clock.NextDueMs();
      if (next < 0 || next > target || next > clock.Limit()) break;
      clock.Advance(next - clock.NowMs());
    }
    if (target > clock.NowMs()) clock.Advance(target - clock.NowMs());
    Act(persons);
    net->Poll();
  }

  ManualScheduler clock;
  std::int64_t wallNow = 0;
  std::unique_ptr<PacedScheduler> paced_;
  GameRandom random{0};
  NullScreen screen;
  NullSound sound;
  Game game;
  ReplayRecorder recorder;
  std::unique_ptr<NetRace> net;
  std::unique_ptr<RaceObservers> observers;
  std::int64_t start;
  bool started = false;
  Phase lastPhase = Phase::Idle;
  std::string ended;
};

// When to cut the link, for how long; `when` looks at both machines once a
// wall millisecond.
struct Cut {
  const char* name;
  std::function<bool(const Machine& host, const Machine& guest, int hostOwnerBefore)> when;
  std::int64_t downMs = 3000;
};

struct HotSeat {
  Script script;
  std::size_t firstStop = 0;  // the script's stop the kept race starts at
  Bytes replay;
  LoadedReplay race;
};

HotSeat PlayHotSeat(const std::string& name) {
  HotSeat h;
  h.script = ReadScript(fs::path(GOLDEN_DIR) / name);
  const Replay race = PlayScript(h.script, nullptr, true);
  // The kept race may be a later one of the run: its persons' stops go on
  // in the script's list from where the races before it left off.
  std::vector<std::int32_t> moves;
  for (const ReelStop& s : race.stops)
    if (s.byPerson) moves.push_back(s.moves);
  const std::size_t n = h.script.stops.size();
  for (std::size_t from = 0; from < n; ++from) {
    bool fits = true;
    for (std::size_t i = 0; i < moves.size() && fits; ++i)
      fits = moves[i] == h.script.stops[(from + i) % n];
    if (fits) {
      h.firstStop = from;
      break;
    }
  }
  Result<Bytes> bytes = WriteReplay(race);
  EXPECT_TRUE(bytes.ok()) << bytes.problem;
  h.replay = *bytes;
  Result<LoadedReplay> loaded = ReadReplay(h.replay);
  EXPECT_TRUE(loaded.ok()) << loaded.problem;
  h.race = *std::move(loaded);
  return h;
}

struct Played {
  std::array<Bytes, 2> replays;
  std::array<std::string, 2> ended;
  std::size_t bytesAfterData = 0;
  bool cut = false;
  // A wall millisecond at which a side that follows had run past the game
  // time the owner stood at: none, when the lockstep holds.
  std::string passedOwner;
};

// Plays `race` (a hot-seat race's head) across two machines joined by a
// link of `profile`; the host plays player 1 and starts 37 ms before the
// guest.
Played PlayOverLink(const HotSeat& hot, const LinkProfile& profile, std::uint32_t seed,
                    const Cut* cut = nullptr, std::function<void(int, NetMessage&)> tamper = {},
                    std::int64_t guestStartMs = 37, bool paced = false) {
  Machine host(hot.race, Role::Host, 0, paced), guest(hot.race, Role::Guest, guestStartMs, paced);
  std::array<Machine*, 2> sides{&host, &guest};
  Link link(profile, seed);
  link.tamper = std::move(tamper);
  std::int64_t wall = 0;
  for (int s = 0; s < 2; ++s)
    sides[std::size_t(s)]->net->send = [&link, &wall, s](Bytes f) {
      link.Send(s, std::move(f), wall);
    };
  Persons persons{hot.script, hot.firstStop};
  Played played;
  std::int64_t upAt = -1;
  int hostOwnerBefore = -1;
  for (; wall < 20 * 60 * 1000 && !(host.Done() && guest.Done()); ++wall) {
    for (Machine* m : sides) m->RunTo(wall, persons);
    for (int to = 0; to < 2; ++to)
      for (const NetMessage& m : link.Arrive(to, wall)) sides[std::size_t(to)]->net->Receive(m);
    // The follower never passes the owner's game time.
    for (int o = 0; o < 2; ++o) {
      const Machine& owner = *sides[std::size_t(o)];
      const Machine& follower = *sides[std::size_t(1 - o)];
      if (owner.net->OwnedHere() && follower.net->Owner() == owner.net->LocalSide() &&
          follower.net->RaceMs() > owner.net->RaceMs() && played.passedOwner.empty())
        played.passedOwner = "at wall " + std::to_string(wall) + " ms, side " +
                             std::to_string(1 - o) + " at " +
                             std::to_string(follower.net->RaceMs()) + " ms, its owner at " +
                             std::to_string(owner.net->RaceMs()) + " ms";
    }
    if (cut && !played.cut && host.started && guest.started &&
        cut->when(host, guest, hostOwnerBefore)) {
      played.cut = true;
      link.Cut();
      for (Machine* m : sides) m->net->LinkDown();
      upAt = wall + cut->downMs;
    }
    if (upAt == wall) {
      link.up = true;
      for (Machine* m : sides) m->net->LinkUp();
    }
    hostOwnerBefore = host.net->Owner();
  }
  for (int s = 0; s < 2; ++s) {
    Machine& m = *sides[std::size_t(s)];
    played.ended[std::size_t(s)] = m.ended;
    if (m.recorder.HasRace()) {
      Result<Bytes> bytes = WriteReplay(m.recorder.LastRace());
      EXPECT_TRUE(bytes.ok()) << bytes.problem;
      if (bytes.ok()) played.replays[std::size_t(s)] = *bytes;
    }
  }
  played.bytesAfterData = link.bytes;
  return played;
}

const LinkProfile kProfiles[] = {
    {"no delay"},
    {"40 ms and up to 30 ms of jitter", 40, 30},
    {"20 ms with a 1.5 s stall every 7 s", 20, 5, 7000, 1500},
};

// Every golden script, over every link: both machines keep the race a
// person pressing at one machine keeps, byte for byte, and the side that
// follows never runs ahead of the side that owns the input.
TEST(NetRace, GoldenScriptsOverALinkKeepTheHotSeatRace) {
  for (const char* name :
       {"two-persons-race2.txt", "person-vs-computer-race3.txt", "two-computers-race1.txt"}) {
    const HotSeat hot = PlayHotSeat(name);
    for (const LinkProfile& profile : kProfiles) {
      SCOPED_TRACE(std::string(name) + " over " + profile.name);
      const Played p = PlayOverLink(hot, profile, 7);
      EXPECT_EQ(p.ended, (std::array<std::string, 2>{})) << "a side stopped";
      EXPECT_EQ(p.passedOwner, "");
      ASSERT_FALSE(p.replays[0].empty());
      EXPECT_TRUE(p.replays[0] == hot.replay) << "the host kept another race";
      EXPECT_TRUE(p.replays[1] == hot.replay) << "the guest kept another race";
    }
  }
  // The guest's race starts long after the host's: the host's first
  // presses wait for it.
  const HotSeat hot = PlayHotSeat("two-persons-race2.txt");
  const Played late = PlayOverLink(hot, kProfiles[1], 5, nullptr, {}, 30000);
  EXPECT_EQ(late.ended, (std::array<std::string, 2>{}));
  EXPECT_TRUE(late.replays[1] == hot.replay) << "the late guest kept another race";
}

// On the game's own clocks, driven by wall clocks a millisecond at a time
// as the window drives them: a person presses when the frame shows the
// reel far enough, so the race is not the hot-seat one to the millisecond,
// but both machines keep one and the same race, and neither runs ahead.
TEST(NetRace, OnTheGamesOwnClocksBothKeepOneRace) {
  for (const char* name : {"two-persons-race2.txt", "person-vs-computer-race3.txt"}) {
    SCOPED_TRACE(name);
    const HotSeat hot = PlayHotSeat(name);
    const Played p = PlayOverLink(hot, kProfiles[1], 9, nullptr, {}, 23, true);
    EXPECT_EQ(p.ended, (std::array<std::string, 2>{}));
    EXPECT_EQ(p.passedOwner, "");
    ASSERT_FALSE(p.replays[0].empty());
    EXPECT_TRUE(p.replays[0] == p.replays[1]) << "the two machines kept two races";
  }
}

// The link cut for three seconds at the moments that matter, then back:
// the race goes on where it was and ends as it would have.
TEST(NetRace, ACutLinkResumesWithNothingChanged) {
  const HotSeat hot = PlayHotSeat("two-persons-race2.txt");
  const Cut cuts[] = {
      {"mid-spin, the guest's person at the reel",
       [](const Machine&, const Machine& guest, int) {
         return guest.net->OwnedHere() && guest.phase() == Phase::ReelSpinning;
       }},
      {"mid-pause, the host's person's landing",
       [](const Machine& host, const Machine&, int) {
         return host.net->OwnedHere() && host.phase() == Phase::LandingPause;
       }},
      {"mid-handover, as the host's turn at the input ends",
       [](const Machine& host, const Machine&, int before) {
         return before == 0 && host.net->Owner() != 0;
       }},
      {"a long one, mid-spin",
       [](const Machine& host, const Machine&, int) {
         return host.net->OwnedHere() && host.phase() == Phase::ReelSpinning;
       },
       20000},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const Played p = PlayOverLink(hot, kProfiles[1], 11, &cut);
    EXPECT_TRUE(p.cut);
    EXPECT_EQ(p.ended, (std::array<std::string, 2>{}));
    EXPECT_EQ(p.passedOwner, "");
    EXPECT_TRUE(p.replays[0] == hot.replay) << "the host kept another race";
    EXPECT_TRUE(p.replays[1] == hot.replay) << "the guest kept another race";
  }
}

// One input altered on its way: the host's third start press reaches the
// guest 5 ms late. The spin then starts later there, the stop's game time
// differs, and the digest of that turn stops the race on both machines,
// both naming the turn.
TEST(NetRace, AnAlteredInputIsCaughtByTheTurnsDigest) {
  const HotSeat hot = PlayHotSeat("two-persons-race2.txt");
  int starts = 0;
  std::uint32_t alteredTurn = 0;
  const Replay& want = hot.race.replay;
  const Played p = PlayOverLink(hot, kProfiles[1], 3, nullptr, [&](int from, NetMessage& m) {
    auto* in = std::get_if<InputMessage>(&m);
    if (from != 0 || !in || in->moves != 0 || ++starts != 3) return;
    in->gameMs += 5;
    // The turn this press starts: the host's third
    // person stop in the race.
    int persons = 0;
    for (std::size_t i = 0; i < want.stops.size(); ++i)
      if (want.stops[i].player == 0 && ++persons == 3) alteredTurn = std::uint32_t(i + 1);
  });
  ASSERT_GT(alteredTurn, 0u);
  const std::string split = TextWith(Word::NetSplit, "turn", std::to_string(alteredTurn));
  EXPECT_EQ(p.ended[0], split);
  EXPECT_EQ(p.ended[1], split);
}

// A peer that presses for this side's own person, at a time of its own
// choosing, is refused before the press: the race stands and both say why.
TEST(NetRace, APressOutsideTheSendersTurnIsRefused) {
  const HotSeat hot = PlayHotSeat("two-persons-race2.txt");
  Machine host(hot.race, Role::Host, 0), guest(hot.race, Role::Guest, 0);
  Machine* sides[] = {&host, &guest};
  std::int64_t wall = 0;
  for (; wall < 60000 && host.phase() != Phase::SlotWaitingForPerson; ++wall)
    for (Machine* m : sides) {
      // Nobody here presses: run the clock only.
      if (wall >= m->start && !m->started) {
        m->started = true;
        m->game.StartRace();
      }
      if (m->started) m->clock.Advance(1);
    }
  ASSERT_EQ(host.phase(), Phase::SlotWaitingForPerson);
  ASSERT_TRUE(host.net->OwnedHere());
  std::vector<Bytes> toGuest;
  host.net->send = [&](Bytes f) { toGuest.push_back(std::move(f)); };
  host.net->Receive(InputMessage{0, RaceInput::SlotButton, host.net->RaceMs() + 10, 0});
  host.clock.Advance(50);
  EXPECT_EQ(host.phase(), Phase::SlotWaitingForPerson) << "the forged press was taken";
  EXPECT_TRUE(host.net->Stopped());
  EXPECT_EQ(host.ended, TextWith(Word::NetSplit, "turn", "1"));
  ASSERT_FALSE(toGuest.empty());
  FrameReader reader;
  reader.Feed(toGuest.back());
  const std::optional<NetMessage> last = reader.Next();
  ASSERT_TRUE(last && std::holds_alternative<Goodbye>(*last));
  guest.net->Receive(*last);
  EXPECT_EQ(guest.ended, host.ended);
}

// Two machines wired by hand, with no delay: what each sends waits in a list
// until the test delivers it.
struct Wired {
  explicit Wired(const char* script)
      : hot(PlayHotSeat(script)),
        host(hot.race, Role::Host, 0),
        guest(hot.race, Role::Guest, 0),
        none{hot.script} {
    host.net->send = [this](Bytes f) { toGuest.push_back(std::move(f)); };
    guest.net->send = [this](Bytes f) { toHost.push_back(std::move(f)); };
  }
  static void Deliver(std::vector<Bytes>& frames, FrameReader& reader, Machine& to) {
    for (const Bytes& f : std::exchange(frames, {})) EXPECT_TRUE(reader.Feed(f));
    while (auto m = reader.Next()) to.net->Receive(*m);
  }
  void ToGuest() { Deliver(toGuest, atGuest, guest); }
  void ToHost() { Deliver(toHost, atHost, host); }
  // Both machines up to wall time `until`; with `linked`, what they send
  // is delivered each millisecond.
  void Run(std::int64_t until, bool linked) {
    for (std::int64_t wall = host.clock.NowMs(); wall < until; ++wall) {
      host.RunTo(wall, none);
      guest.RunTo(wall, none);
      if (linked) {
        ToGuest();
        ToHost();
      }
    }
  }
  // The link drops: what was on its way is lost.
  void Drop() {
    host.net->LinkDown();
    guest.net->LinkDown();
    toGuest.clear();
    toHost.clear();
    atGuest = FrameReader{};
    atHost = FrameReader{};
  }
  void Back() {
    host.net->LinkUp();
    guest.net->LinkUp();
  }

  HotSeat hot;
  Machine host, guest;
  Persons none;
  std::vector<Bytes> toGuest, toHost;
  FrameReader atGuest, atHost;
};

// Stops made while the link was down, and stops made after it came back
// but before the other side's resume: the ones the other side lacks go
// first, in order, and the race goes on as one never cut.
TEST(NetRace, StopsAroundAResumeArriveInOrder) {
  Wired w("two-computers-race1.txt");
  w.Run(15000, true);
  w.Drop();
  const std::size_t stopsBefore = w.host.recorder.Current().stops.size();
  w.Run(30000, false);
  const std::size_t stopsDown = w.host.recorder.Current().stops.size();
  EXPECT_GT(stopsDown, stopsBefore);
  w.toGuest.clear();
  w.toHost.clear();
  w.Back();
  w.Run(45000, false);  // stops made while each side's resume is on its way
  EXPECT_GT(w.host.recorder.Current().stops.size(), stopsDown);
  w.Run(20 * 60 * 1000, true);
  EXPECT_EQ(w.host.ended, "");
  EXPECT_EQ(w.guest.ended, "");
  ASSERT_TRUE(w.host.recorder.HasRace() && w.guest.recorder.HasRace());
  EXPECT_TRUE(*WriteReplay(w.host.recorder.LastRace()) == w.hot.replay);
  EXPECT_TRUE(*WriteReplay(w.guest.recorder.LastRace()) == w.hot.replay);
  EXPECT_TRUE(w.host.net->Confirmed() && w.guest.net->Confirmed());
}

// A side that stops while the link is down (here: the other side's bytes
// made no sense to it) says so once the link is back, after what the other
// side had not had: both show the same reason, and none plays on alone.
TEST(NetRace, AStopWhileTheLinkIsDownIsToldOnTheResume) {
  Wired w("two-computers-race1.txt");
  w.Run(20000, false);
  w.ToGuest();
  w.ToHost();
  w.Drop();
  w.Run(25000, false);
  w.host.net->Receive(Hello{});  // a hello in mid-race: the host stops
  ASSERT_TRUE(w.host.net->Stopped());
  EXPECT_TRUE(w.toGuest.empty()) << "nothing goes while the link is down";
  w.Back();
  w.ToGuest();
  w.ToHost();
  w.ToGuest();
  EXPECT_NE(w.host.ended, "");
  EXPECT_EQ(w.guest.ended, TextWith(Word::NetOtherRefused, "why", w.host.ended));
}

// The host's pace reaches the guest, again after a drop; a guest that
// tells a pace of its own is refused.
TEST(NetRace, OnlyTheHostsPaceIsBoths) {
  Wired w("two-computers-race1.txt");
  std::vector<int> heard;
  w.guest.net->paceThere = [&](int rate) { heard.push_back(rate); };
  w.Run(101, false);
  w.host.net->LocalPace(4);
  w.guest.net->LocalPace(2);  // not the guest's to choose: nothing goes
  EXPECT_TRUE(w.toHost.empty());
  w.ToGuest();
  EXPECT_EQ(heard, std::vector<int>{4});
  w.Drop();
  w.Back();
  w.ToGuest();
  w.ToHost();
  w.ToGuest();
  EXPECT_EQ(heard, (std::vector<int>{4, 4})) << "told again after the drop";
  w.host.net->Receive(PaceMessage{2});
  EXPECT_TRUE(w.host.net->Stopped()) << "a guest's pace was taken";
}

// ---- Frames ----

TEST(Frames, EveryMessageReadsBackInAnyPieces) {
  const Bytes file(70000, 0x5a);
  const std::vector<NetMessage> messages = {
      Hello{kNetProtocol, "1.2.3", Role::Guest, "ゆう", Control::Person},
      FileMessage{BoardFile, file},
      Agree{{Sha256Bytes{1}, Sha256Bytes{2}, Sha256Bytes{3}, Sha256Bytes{4}},
            0x0123456789abcdefull},
      Commit{Sha256Bytes{9, 8, 7}},
      Reveal{Sha256Bytes{6, 5, 4}},
      InputMessage{41, RaceInput::Board, 123456789, 0},
      InputMessage{0, RaceInput::SlotButton, 0, 300},
      Mark{kRaceLimitMs},
      MarkAfter{37},
      TurnDigest{88, ~0ull},
      Resume{Sha256Bytes{3}, 12, 7},
      Goodbye{Goodbye::Split, 17, "turn 17"},
      PauseMessage{true},
      PauseMessage{false},
      PaceMessage{4},
  };
  Bytes stream;
  for (const NetMessage& m : messages) {
    const Bytes f = EncodeFrame(m);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  for (const std::size_t piece :
       {std::size_t(1), std::size_t(3), std::size_t(4096), stream.size()}) {
    SCOPED_TRACE(piece);
    FrameReader reader;
    std::vector<NetMessage> read;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(reader.Feed(ByteView(stream).subspan(at, std::min(piece, stream.size() - at))))
          << reader.Problem();
      while (auto m = reader.Next()) read.push_back(*std::move(m));
    }
    EXPECT_EQ(read, messages);
    EXPECT_EQ(reader.Waiting(), 0u);
  }
}

TEST(Frames, AFrameThatDoesNotReadIsRefusedWithWhy) {
  const auto frame = [](std::initializer_list<std::uint8_t> body) {
    Bytes b{std::uint8_t(body.size())};
    b.insert(b.end(), body.begin(), body.end());
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* why;
  };
  const Case cases[] = {
      {"an empty frame", {0}, "an empty frame"},
      {"a length over the cap", {0xff, 0xff, 0xff, 0xff, 0x7f}, "over the largest of"},
      {"a length that never ends", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, "length does not read"},
      {"a mark announced at 5000 bytes", {0x88, 0x27, 'M'}, "for its type"},
      {"an unknown type", frame({'Z'}), "unknown type 90"},
      {"a mark with a byte after it", frame({'M', 1, 0}), "bytes follow"},
      {"a mark past the longest race", frame({'M', 0xff, 0xff, 0xff, 0xff, 0x7f}), "over"},
      {"an input of a third kind", frame({'I', 0, 2, 0, 0}), "kind is 2"},
      {"a hello cut short", frame({'H', 1, 5, 'a'}), "cut short"},
      {"a file for a fifth slot", frame({'F', 4, 1, 2}), "slot is 4"},
      {"a pace of 17", frame({'S', 17}), "the pace is 17, over 16"},
      {"a goodbye with an unknown reason", frame({'G', 9, 0, 0}), "reason is 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameReader reader;
    EXPECT_FALSE(reader.Feed(c.bytes));
    EXPECT_NE(reader.Problem().find(c.why), std::string::npos) << reader.Problem();
    EXPECT_FALSE(reader.Feed(EncodeFrame(Mark{1}))) << "a failed stream stays failed";
    EXPECT_FALSE(reader.Next());
  }
}

// ---- Handshake ----

NetOffer Offer(Role role, const std::array<Bytes, kReplayFiles>& all, std::uint8_t share) {
  NetOffer o;
  o.role = role;
  o.name = role == Role::Host ? "ホスト" : "ゲスト";
  o.control = Control::Person;
  for (std::size_t s = 0; s < kReplayFiles; ++s)
    if (Brings(role, ReplayFileSlot(s))) o.files[s] = all[s];
  o.share.fill(share);
  return o;
}

// Runs two handshakes against each other, `tamper` changing what the host
// sends; gives both back.
std::pair<Handshake, Handshake> Shake(NetOffer host, NetOffer guest,
                                      std::function<void(NetMessage&)> tamper = {},
                                      bool* guestSaidGoodbye = nullptr) {
  std::pair<Handshake, Handshake> h{Handshake(std::move(host)), Handshake(std::move(guest))};
  Bytes toGuest = h.first.Start(), toHost = h.second.Start();
  FrameReader atGuest, atHost;
  for (int round = 0; round < 20 && !(toGuest.empty() && toHost.empty()); ++round) {
    atGuest.Feed(std::exchange(toGuest, {}));
    atHost.Feed(std::exchange(toHost, {}));
    while (auto m = atGuest.Next()) {
      if (tamper) tamper(*m);
      h.second.Take(*m);
    }
    while (auto m = atHost.Next()) {
      if (guestSaidGoodbye && std::holds_alternative<Goodbye>(*m)) *guestSaidGoodbye = true;
      h.first.Take(*m);
    }
    toGuest = h.first.TakeOut();
    toHost = h.second.TakeOut();
  }
  return h;
}

TEST(Handshake, BothSidesAgreeOnTheRaceAndTheChanceIsBoths) {
  const auto files = DefaultFiles();
  auto [host, guest] = Shake(Offer(Role::Host, files, 1), Offer(Role::Guest, files, 2));
  ASSERT_EQ(host.state(), Handshake::State::Ready) << host.Problem();
  ASSERT_EQ(guest.state(), Handshake::State::Ready) << guest.Problem();
  for (const Handshake* h : {&host, &guest}) {
    const Replay& r = h->Race().replay;
    EXPECT_EQ(r.files, files);
    EXPECT_EQ(r.players[0], (ReplaySide{"ホスト", Control::Person}));
    EXPECT_EQ(r.players[1], (ReplaySide{"ゲスト", Control::Person}));
    EXPECT_EQ(r.chance, host.Race().replay.chance);
    EXPECT_EQ(h->RaceId(), host.RaceId());
  }
  // A guest that hears the host before it has started itself answers once
  // it starts.
  {
    Handshake early(Offer(Role::Guest, files, 2)), hostAgain(Offer(Role::Host, files, 1));
    FrameReader atEarly, atHost;
    atEarly.Feed(hostAgain.Start());
    while (auto m = atEarly.Next()) early.Take(*m);
    Bytes toHost = early.Start();
    for (int round = 0; round < 10 && !toHost.empty(); ++round) {
      atHost.Feed(std::exchange(toHost, {}));
      while (auto m = atHost.Next()) hostAgain.Take(*m);
      atEarly.Feed(hostAgain.TakeOut());
      while (auto m = atEarly.Next()) early.Take(*m);
      toHost = early.TakeOut();
    }
    EXPECT_EQ(early.state(), Handshake::State::Ready) << early.Problem();
    EXPECT_EQ(hostAgain.state(), Handshake::State::Ready) << hostAgain.Problem();
  }
  // Either share changes the chance, and the race starts from it on a game.
  Sha256Bytes one, two, three;
  one.fill(1), two.fill(2), three.fill(3);
  EXPECT_EQ(host.Race().replay.chance, ChanceFromShares(one, two));
  EXPECT_NE(ChanceFromShares(one, two).engine, ChanceFromShares(one, three).engine);
  EXPECT_NE(ChanceFromShares(one, two).engine, ChanceFromShares(three, two).engine);
  ManualScheduler clock;
  GameRandom random(0);
  NullScreen screen;
  NullSound sound;
  Game game(CoreServices{clock, random, sound}, screen, screen);
  ASSERT_TRUE(SetUpRace(game, guest.Race()).ok());
  EXPECT_EQ(game.Chance(), host.Race().replay.chance);
}

TEST(Handshake, AMismatchIsRefusedWithItsMessageOnBothSides) {
  const auto files = DefaultFiles();
  std::array<Bytes, kReplayFiles> broken = files;
  broken[Character1].resize(100);
  struct Case {
    const char* name;
    std::function<void(NetMessage&)> tamper;
    std::string guestSays;  // a part of it
    Role guestRole = Role::Guest;
    const std::array<Bytes, kReplayFiles>* hostFiles = nullptr;
  };
  const std::string mine = kGameVersion;
  const Case cases[] = {
      {"another version",
       [](NetMessage& m) {
         if (auto* h = std::get_if<Hello>(&m)) h->gameVersion = "0.0.1-other";
       },
       TextWith(Word::NetVersionsDiffer, {{"mine", mine}, {"theirs", "0.0.1-other"}})},
      {"another protocol",
       [](NetMessage& m) {
         if (auto* h = std::get_if<Hello>(&m)) h->protocol = 99;
       },
       TextWith(Word::NetProtocolDiffers,
                {{"mine", std::to_string(kNetProtocol)}, {"theirs", "99"}})},
      {"both host", {}, Text(Word::NetSameRole), Role::Host},
      {"the board read another way",
       [](NetMessage& m) {
         if (auto* a = std::get_if<Agree>(&m)) a->files[BoardFile][0] ^= 1;
       },
       TextWith(Word::NetDataDiffer, "file", "board map")},
      {"other rules under the same version",
       [](NetMessage& m) {
         if (auto* a = std::get_if<Agree>(&m)) a->rules ^= 1;
       },
       TextWith(Word::NetRulesDiffer, "version", mine)},
      {"a share that is not the one committed to",
       [](NetMessage& m) {
         if (auto* r = std::get_if<Reveal>(&m)) r->share[0] ^= 1;
       },
       Text(Word::NetChanceBroken)},
      {"a character file the readers refuse",
       {},
       "player 1's character is refused",
       Role::Guest,
       &broken},
      {"a host that copies the guest's commitment and share",
       [](NetMessage& m) {
         Sha256Bytes guests;
         guests.fill(2);
         if (std::holds_alternative<Commit>(m)) m = Commit{CommitmentTo(guests, Role::Guest)};
         if (std::holds_alternative<Reveal>(m)) m = Reveal{guests};
       },
       Text(Word::NetChanceBroken)},
      {"a reveal out of turn",
       [](NetMessage& m) {
         if (std::holds_alternative<Commit>(m)) m = Reveal{};
       },
       "Reveal before this side's"},
      {"a race message before the race",
       [](NetMessage& m) {
         if (std::holds_alternative<Commit>(m)) m = Mark{5};
       },
       "Mark before the race"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool goodbye = false;
    auto [host, guest] = Shake(Offer(Role::Host, c.hostFiles ? *c.hostFiles : files, 1),
                               Offer(c.guestRole, files, 2), c.tamper, &goodbye);
    ASSERT_EQ(guest.state(), Handshake::State::Failed);
    EXPECT_NE(guest.Problem().find(c.guestSays), std::string::npos) << guest.Problem();
    // The host hears of it: the same finding, or the guest's goodbye (the
    // host may have had the guest's share before the guest found the
    // host's broken: its race then ends on the goodbye).
    EXPECT_TRUE(host.state() == Handshake::State::Failed || goodbye) << "the host went on";
  }
}

}  // namespace
}  // namespace marupeko
