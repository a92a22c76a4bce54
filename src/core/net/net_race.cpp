// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/net_race.h"

#include <algorithm>
#include <utility>

#include "core/data/words.h"

namespace marupeko {

std::uint64_t RaceDigest(const Game& game, const ReelStop& stop, std::int64_t raceMs) {
  const RaceState& s = game.State();
  Fnv64 d;
  for (std::int64_t v :
       {std::int64_t(stop.player), std::int64_t(stop.byPerson), std::int64_t(stop.moves),
        std::int64_t(stop.digit), raceMs, std::int64_t(s.current), std::int64_t(s.slotPlayer)})
    d.Add(v);
  for (const PlayerRecord& p : s.players)
    for (std::int64_t v : {p.square, p.x, p.stamina, p.quarter, p.state, std::int32_t(p.hungry),
                           p.spinInterval, p.spinStep})
      d.Add(v);
  for (std::int32_t v : s.reel.reel) d.Add(v);
  d.Add(s.reel.reelNext);
  d.Add(s.reel.reelOffset);
  // What chance draws next, from a copy: the race's own engine is not moved.
  GameRandom next = game.session.Random();
  d.Add(next.Below(0x7fffffff));
  return d.h;
}

NetRace::NetRace(Game& game, Scheduler& gameClock, Role role, const Sha256Bytes& raceId)
    : game_(game), clock_(gameClock), me_(SideOf(role)), them_(1 - SideOf(role)), raceId_(raceId) {
  remotePerson_ = game_.State().players[std::size_t(them_)].control == Control::Person;
  if (remotePerson_) game_.SetSeat(them_, &remote_);
}

NetRace::~NetRace() {
  CancelWakes();
  clock_.SetLimit(Scheduler::kNoLimit);
  game_.SetSeat(them_, nullptr);
}

void NetRace::Send(const NetMessage& message) {
  Bytes frame = EncodeFrame(message);
  bytesSent_ += frame.size();
  // While the link is down, and on a new one until the other side has said
  // what it has, nothing goes: what it lacks is sent again, in order, then.
  const bool resume = std::holds_alternative<Resume>(message);
  if (linkUp_ && (!awaitingResume_ || resume) && send) send(std::move(frame));
}

void NetRace::SendMark() {
  endMark_ = false;
  const std::int64_t at = RaceMs();
  if (at <= markSent_) return;
  Send(MarkAfter{at - std::max<std::int64_t>(markSent_, 0)});
  markSent_ = at;
  dueAtMark_ = clock_.NextDueMs();
}

void NetRace::RaceStarted(const RaceStart& start) {
  startMs_ = start.gameMs;
  running_ = true;
  Limit();
  if (!waiting_.empty()) Later();
}

void NetRace::PhaseChanged(Phase phase) {
  if (!running_) return;
  const RaceState& s = game_.State();
  int player = -1;
  if (phase == Phase::SlotWaitingForPerson || phase == Phase::ReelSpinning)
    player = s.slotPlayer;
  else if (phase == Phase::LandingPause)
    player = s.current;
  const int was = owner_;
  owner_ = IsPlayer(player) && game_.session.Presses(player) ? player : -1;
  if (owner_ != was) ownedSince_ = RaceMs();
  // The end of this side's turn at the input is told as soon as the step
  // has run: until then the other side stands at the last mark.
  if (was == me_ && owner_ != me_) endMark_ = true;
  Limit();
}

void NetRace::Limit() {
  std::int64_t to = Scheduler::kNoLimit;
  if (stopped_) {
    to = clock_.NowMs();
  } else if (running_) {
    if (owner_ == them_) to = startMs_ + theirMark_;
    // Never past an input of theirs not pressed yet: a later mark can come
    // with it, and a clock that moves before the press would pass it.
    if (!waiting_.empty()) to = std::min(to, startMs_ + waiting_.front().gameMs);
  }
  clock_.SetLimit(to);
}

void NetRace::Poll() {
  if (!running_ || stopped_) return;
  // While this side owns the input, the other side's race stands at the
  // last mark. It needs a new one only once something has run here (the
  // next wake-up moved): a person's slot at rest or a landing pause with
  // nothing else due shows nothing new, and costs no bytes.
  const bool ran = clock_.NextDueMs() != dueAtMark_;
  if (endMark_ || (owner_ == me_ && ran && RaceMs() - markSent_ >= markEveryMs)) SendMark();
}

bool NetRace::LocalInput(RaceInput input) {
  if (!running_ || stopped_ || owner_ != me_) return false;
  // The press is a wake-up at this moment's game time, set after every
  // other due then: it runs after them, and game time stands while it does,
  // as the other side presses it.
  pressKind_ = input;
  pressTaken_ = false;
  const std::int64_t now = clock_.NowMs();
  const Scheduler::Token token =
      clock_.WakeAt(now, Call{[](void* self, std::uint64_t, std::uint64_t) {
                                static_cast<NetRace*>(self)->PressHere();
                              },
                              this});
  clock_.RunDueBy(now);
  clock_.Cancel(token);  // not run when the clock is held
  return std::exchange(pressTaken_, false);
}

void NetRace::PressHere() {
  if (stopped_ || owner_ != me_) return;
  Session& session = game_.session;
  const bool stopPress =
      pressKind_ == RaceInput::SlotButton && session.CurrentPhase() == Phase::ReelSpinning;
  const std::int32_t moves = stopPress ? game_.reel.SpinMoves() : 0;
  const std::int64_t at = RaceMs();
  if (!session.Input(pressKind_)) return;
  pressTaken_ = true;
  const InputMessage message{std::uint32_t(sent_.size()), pressKind_, at, moves};
  sent_.push_back(message);
  Send(message);
  markSent_ = std::max(markSent_, at);
  if (endMark_) SendMark();
}

void NetRace::Receive(const NetMessage& message) {
  const auto bad = [&](const std::string& what) {
    Fail(TextWith(Word::NetBadPeer, "why", what), Goodbye::Refused, 0);
  };
  if (const auto* r = std::get_if<Resume>(&message)) {
    // One answer to each new connection of this side's.
    if (!awaitingResume_) return bad("a resume out of turn");
    if (r->race != raceId_) return bad("a resume of another race");
    if (r->inputs > sent_.size() || r->digests > mine_.size())
      return bad("a resume of more than was sent");
    awaitingResume_ = false;
    for (std::size_t i = r->inputs; i < sent_.size(); ++i) Send(sent_[i]);
    for (std::size_t i = r->digests; i < mine_.size(); ++i)
      Send(TurnDigest{std::uint32_t(i + 1), mine_[i]});
    // A mark of this side's game time is always true: any input of its is
    // pressed from now on. Said whole: the other side may have missed steps.
    if (goodbye_) return Send(*goodbye_);
    markSent_ = std::max(markSent_, RaceMs());
    Send(Mark{markSent_});
    // The pause as this side last heard of it: told again, in case it
    // changed here while the link was down.
    if (paused_) Send(PauseMessage{true});
    if (me_ == 0 && rate_ > 0) Send(PaceMessage{rate_});
    return;
  }
  if (stopped_) return;
  if (const auto* in = std::get_if<InputMessage>(&message)) {
    if (in->seq < received_) return;  // sent again after a drop
    if (!remotePerson_) return bad("an input for a side no person plays");
    if (in->seq > received_) return bad("input " + std::to_string(in->seq) + " out of order");
    if (in->gameMs < theirMark_) return bad("an input before the sender's own mark");
    ++received_;
    theirMark_ = in->gameMs;
    waiting_.push_back(*in);
    Limit();
    Later();
  } else if (const auto* mark = std::get_if<Mark>(&message)) {
    if (mark->gameMs <= theirMark_) return;
    theirMark_ = mark->gameMs;
    Limit();
  } else if (const auto* step = std::get_if<MarkAfter>(&message)) {
    if (theirMark_ + step->deltaMs > kRaceLimitMs) return bad("a mark past the longest race");
    theirMark_ += step->deltaMs;
    Limit();
  } else if (const auto* d = std::get_if<TurnDigest>(&message)) {
    if (d->turn <= theirs_.size()) return;
    if (d->turn != theirs_.size() + 1)
      return bad("the digest of turn " + std::to_string(d->turn) + " out of order");
    theirs_.push_back(d->digest);
    Compare();
  } else if (const auto* pace = std::get_if<PaceMessage>(&message)) {
    // Only the host chooses the pace.
    if (me_ == 0) return bad("a pace from the guest");
    rate_ = pace->rate;
    if (paceThere) paceThere(pace->rate);
  } else if (const auto* pause = std::get_if<PauseMessage>(&message)) {
    paused_ = pause->paused;
    if (pausedThere) pausedThere(pause->paused);
  } else if (const auto* bye = std::get_if<Goodbye>(&message)) {
    const std::string why = bye->reason == Goodbye::Left ? std::string(Text(Word::NetOtherLeft))
                            : bye->reason == Goodbye::Split
                                ? TextWith(Word::NetSplit, "turn", std::to_string(bye->turn))
                                : TextWith(Word::NetOtherRefused, "why", bye->why);
    stopped_ = true;
    CancelWakes();
    Limit();
    if (ended) ended(why);
  } else {
    bad(std::string(MessageName(message)) + " during the race");
  }
}

void NetRace::LocalPause(bool paused) {
  if (!running_ || stopped_) return;
  paused_ = paused;
  Send(PauseMessage{paused});
}

void NetRace::LocalPace(int rate) {
  if (me_ != 0 || stopped_ || rate < 1 || rate > kMaxNetRate) return;
  rate_ = rate;
  Send(PaceMessage{rate});
}

void NetRace::LinkUp() {
  linkUp_ = true;
  awaitingResume_ = true;
  Send(Resume{raceId_, received_, std::uint32_t(theirs_.size())});
}

void NetRace::Compare() {
  for (; compared_ < std::min(mine_.size(), theirs_.size()); ++compared_)
    if (mine_[compared_] != theirs_[compared_]) return Split(std::uint32_t(compared_ + 1));
}

void NetRace::Digest(std::uint64_t digest) {
  mine_.push_back(digest);
  Send(TurnDigest{std::uint32_t(mine_.size()), digest});
  Compare();
}

void NetRace::ReelStopped(const ReelStop& stop, const RaceState& /*race*/) {
  if (!running_ || stopped_) return;
  Digest(RaceDigest(game_, stop, RaceMs()));
}

void NetRace::ResultShown(int winner, std::int64_t gameMs) {
  if (!running_ || stopped_) return;
  // The result, digested after the last stop's: a pause ended at another
  // time after the last stop shows here.
  Digest(RaceDigest(game_, ReelStop{.player = winner}, gameMs - startMs_));
  resultDigested_ = true;
  if (endMark_) SendMark();
}

void NetRace::Split(std::uint32_t turn) {
  Fail(TextWith(Word::NetSplit, "turn", std::to_string(turn)), Goodbye::Split, turn);
}

void NetRace::Fail(std::string why, Goodbye::Reason reason, std::uint32_t turn) {
  if (stopped_) return;
  stopped_ = true;
  goodbye_ = Goodbye{reason, turn, why};
  Send(*goodbye_);
  CancelWakes();
  Limit();
  if (ended) ended(why);
}

void NetRace::CancelWakes() {
  if (posted_) clock_.Cancel(posted_);
  if (wake_) clock_.Cancel(wake_);
  posted_ = wake_ = 0;
}

void NetRace::Later() {
  if (posted_ || stopped_) return;
  posted_ = clock_.Post(Call{[](void* self, std::uint64_t, std::uint64_t) {
                               auto& race = *static_cast<NetRace*>(self);
                               race.posted_ = 0;
                               race.Pump();
                             },
                             this});
}

void NetRace::WakeAt(std::int64_t gameMs) {
  if (wake_) clock_.Cancel(wake_);
  wake_ = clock_.WakeAt(gameMs, Call{[](void* self, std::uint64_t, std::uint64_t) {
                                       auto& race = *static_cast<NetRace*>(self);
                                       race.wake_ = 0;
                                       race.Pump();
                                     },
                                     this});
}

void NetRace::Pump() {
  Session& session = game_.session;
  while (running_ && !waiting_.empty() && !stopped_) {
    const InputMessage in = waiting_.front();
    const std::int64_t at = startMs_ + in.gameMs;
    const std::int64_t now = clock_.NowMs();
    if (now < at) return WakeAt(at);
    const std::uint32_t turn = std::uint32_t(mine_.size() + 1);
    if (now > at) return Split(turn);  // this side ran past an input it had not had
    // After everything else due at that moment: a wake-up set now runs
    // after those set before it for the same time.
    const std::int64_t due = clock_.NextDueMs();
    if (due >= 0 && due <= at) return WakeAt(at);
    // Only the other side's own turn at the input takes its presses.
    if (owner_ != them_) return Split(turn);
    const bool stopPress =
        in.kind == RaceInput::SlotButton && session.CurrentPhase() == Phase::ReelSpinning;
    if (stopPress && game_.reel.SpinMoves() != in.moves) return Split(turn);
    if (!session.Input(in.kind)) return Split(turn);
    waiting_.pop_front();
    Limit();
  }
}

}  // namespace marupeko
