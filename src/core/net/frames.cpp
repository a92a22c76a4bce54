// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/frames.h"

#include <utility>

#include "core/data/file_io.h"

namespace marupeko {
namespace {

// Each value is a message body's first byte. MessageName's kNames is indexed by NetMessage's
// alternative order instead, not by these letters.
enum Type : std::uint8_t {
  kHello = 'H',
  kFile = 'F',
  kAgree = 'A',
  kCommit = 'C',
  kReveal = 'V',
  kInput = 'I',
  kMark = 'M',
  kDigest = 'D',
  kResume = 'R',
  kGoodbye = 'G',
  kMarkAfter = 'm',
  kPause = 'P',
  kPace = 'S',
};

// This caps the free text a Goodbye may carry.
constexpr std::size_t kMaxWhy = 1024;
// Ten bytes of 7 bits each carry at least the 64 bits of a std::uint64_t.
constexpr std::size_t kMaxVarint = 10;

// Encoding only appends bytes and has no way to fail.
class Out {
 public:
  void U8(std::uint8_t v) { bytes.push_back(v); }
  // Base-128 little-endian: the low 7 bits go first, and every byte but the last has its high bit
  // set. For example, 300 becomes 0xAC 0x02.
  void Var(std::uint64_t v) {
    while (v >= 0x80) {
      bytes.push_back(std::uint8_t(v) | 0x80);
      v >>= 7;
    }
    bytes.push_back(std::uint8_t(v));
  }
  // A fixed 8 bytes, low byte first, matching In::U64.
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  }
  void Raw(ByteView v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
  // A varint byte count, then the bytes themselves, with no terminator.
  void Str(const std::string& s) {
    Var(s.size());
    Raw(AsBytes(s));
  }
  Bytes bytes;
};

// Reads a body's fields in order; the first that does not read says why,
// and every later read fails too.
class In {
 public:
  // The reader holds a view, so the body's bytes must outlive it and every ByteView that Raw hands
  // out.
  explicit In(ByteView body) : body_(body) {}
  bool Ok() const { return problem.empty(); }
  bool Done() const { return at_ == body_.size(); }
  // After a failure every read returns 0 or an empty value. Callers can therefore read a whole
  // message and check Ok once.
  std::uint8_t U8(const char* what) {
    if (!Ok()) return 0;
    if (at_ >= body_.size()) return Cut(what), 0;
    return body_[at_++];
  }
  // The tenth byte may hold only bit 63, so any value over 1 there is refused as out of range.
  // Within 64 bits, a value above `max` fails with its number in the message.
  std::uint64_t Var(const char* what, std::uint64_t max) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; Ok(); ++i) {
      if (i == kMaxVarint) return Bad(std::string(what) + " is not a number"), 0;
      const std::uint8_t b = U8(what);
      if (i == 9 && b > 1) return Bad(std::string(what) + " is out of range"), 0;
      v |= std::uint64_t(b & 0x7f) << (7 * i);
      if (!(b & 0x80)) break;
    }
    if (Ok() && v > max)
      Bad(std::string(what) + " is " + std::to_string(v) + ", over " + std::to_string(max));
    return Ok() ? v : 0;
  }
  // When cut short, the bytes that did not come read as 0 and Ok turns false, so the value must
  // not be trusted then.
  std::uint64_t U64(const char* what) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(U8(what)) << (8 * i);
    return v;
  }
  ByteView Raw(const char* what, std::size_t n) {
    if (!Ok()) return {};
    // Comparing the remaining size, rather than at_ + n, keeps a huge n from wrapping around.
    if (body_.size() - at_ < n) return Cut(what), ByteView{};
    const ByteView v = body_.subspan(at_, n);
    at_ += n;
    return v;
  }
  // The length is bounded by `max` before any bytes are taken, so an oversized string is refused
  // by its prefix alone. If the length fails, n is 0 and Raw returns nothing.
  std::string Str(const char* what, std::size_t max) {
    const std::size_t n = std::size_t(Var(what, max));
    const ByteView v = Raw(what, n);
    return std::string(v.begin(), v.end());
  }
  // The hash stays all zero unless all 32 bytes read.
  Sha256Bytes Hash(const char* what) {
    Sha256Bytes h{};
    const ByteView v = Raw(what, h.size());
    if (Ok()) std::copy(v.begin(), v.end(), h.begin());
    return h;
  }
  // This takes everything left in the body; a File message has no length for its bytes, so they
  // run to the end.
  ByteView Rest() { return Raw("the rest", body_.size() - at_); }
  // Only the first problem is kept, so the report names the field where reading first went wrong.
  void Bad(std::string why) {
    if (Ok()) problem = std::move(why);
  }
  std::string problem;

 private:
  void Cut(const char* what) { Bad(std::string(what) + " is cut short"); }
  ByteView body_;
  std::size_t at_ = 0;
};

// Each overload writes the type byte, then its fields in exactly the order DecodeMessage reads
// them. A change on one side must be matched on the other.
struct Encoder {
  Out& o;
  void operator()(const Hello& m) {
    o.U8(kHello);
    o.Var(m.protocol);
    o.Str(m.gameVersion);
    o.U8(std::uint8_t(m.role));
    o.Str(m.name);
    o.Var(std::uint32_t(m.control));
  }
  // There is no length before the bytes: the frame's length already delimits the body, and the
  // decoder takes the rest.
  void operator()(const FileMessage& m) {
    o.U8(kFile);
    o.U8(std::uint8_t(m.slot));
    o.Raw(m.bytes);
  }
  void operator()(const Agree& m) {
    o.U8(kAgree);
    // One hash per slot of `files`, with no count before them. The decoder reads back the same
    // fixed number.
    for (const Sha256Bytes& h : m.files) o.Raw(h);
    o.U64(m.rules);
  }
  void operator()(const Commit& m) {
    o.U8(kCommit);
    o.Raw(m.hash);
  }
  void operator()(const Reveal& m) {
    o.U8(kReveal);
    o.Raw(m.share);
  }
  void operator()(const InputMessage& m) {
    o.U8(kInput);
    o.Var(m.seq);
    o.U8(std::uint8_t(m.kind));
    // Signed times and counts go out as unsigned varints, and the decoder bounds them by kMaxTime
    // or kMaxCount.
    o.Var(std::uint64_t(m.gameMs));
    o.Var(std::uint32_t(m.moves));
  }
  void operator()(const Mark& m) {
    o.U8(kMark);
    o.Var(std::uint64_t(m.gameMs));
  }
  void operator()(const MarkAfter& m) {
    o.U8(kMarkAfter);
    o.Var(std::uint64_t(m.deltaMs));
  }
  void operator()(const TurnDigest& m) {
    o.U8(kDigest);
    o.Var(m.turn);
    o.U64(m.digest);
  }
  void operator()(const Resume& m) {
    o.U8(kResume);
    o.Raw(m.race);
    o.Var(m.inputs);
    o.Var(m.digests);
  }
  void operator()(const Goodbye& m) {
    o.U8(kGoodbye);
    o.U8(m.reason);
    o.Var(m.turn);
    o.Str(m.why);
  }
  void operator()(const PaceMessage& m) {
    o.U8(kPace);
    o.Var(std::uint32_t(m.rate));
  }
  void operator()(const PauseMessage& m) {
    o.U8(kPause);
    o.U8(m.paused ? 1 : 0);
  }
};

// These bounds limit every sequence number, turn and count a peer can claim.
constexpr std::uint64_t kMaxCount = kMaxReplayEvents;
constexpr std::uint64_t kMaxTime = std::uint64_t(kRaceLimitMs);

}  // namespace

// This is the largest data file plus 16 bytes of room for a File body's type and slot bytes.
std::size_t MaxFrameBytes() {
  return kMaxDataFileBytes + 16;
}

// A frame is the body's length as a varint, then the body. A paused PauseMessage gives body 'P'
// 0x01 and frame 0x02 'P' 0x01.
Bytes EncodeFrame(const NetMessage& message) {
  Out body;
  std::visit(Encoder{body}, message);
  Out frame;
  frame.Var(body.bytes.size());
  frame.Raw(body.bytes);
  return std::move(frame.bytes);
}

// An empty body fails the type read and lands in default. That case adds no problem and never
// reads body[0], because Ok is already false.
Result<NetMessage> DecodeMessage(ByteView body) {
  In in(body);
  NetMessage message;
  switch (in.U8("the message's type")) {
    case kHello: {
      Hello m;
      m.protocol = std::uint32_t(in.Var("the protocol", UINT32_MAX));
      m.gameVersion = in.Str("the game version", kMaxReplayVersion);
      const std::uint8_t role = in.U8("the role");
      // Each range check runs only while reading is ok, so the reported problem stays the first
      // failure.
      if (in.Ok() && role > 1) in.Bad("the role is " + std::to_string(role) + ", not 0 or 1");
      m.role = Role(role);
      m.name = in.Str("the name", kMaxReplayName);
      // Var already bounds the controller at 2; this check removes 0, leaving 1 or 2.
      m.control = std::int32_t(in.Var("the controller", 2));
      if (in.Ok() && m.control < 1) in.Bad("the controller is 0, not 1 or 2");
      message = std::move(m);
      break;
    }
    case kFile: {
      FileMessage m;
      const std::uint8_t slot = in.U8("the file's slot");
      if (in.Ok() && slot >= kReplayFiles)
        in.Bad("the file's slot is " + std::to_string(slot) + ", not 0 to 3");
      m.slot = ReplayFileSlot(slot);
      const ByteView rest = in.Rest();
      // The whole rest of the body is taken first, then its size is checked against the data file
      // limit.
      if (in.Ok() && rest.size() > kMaxDataFileBytes) in.Bad("the file is over the game's limit");
      m.bytes.assign(rest.begin(), rest.end());
      message = std::move(m);
      break;
    }
    case kAgree: {
      Agree m;
      for (Sha256Bytes& h : m.files) h = in.Hash("a file's hash");
      m.rules = in.U64("the rules' digest");
      message = m;
      break;
    }
    case kCommit:
      message = Commit{in.Hash("the commitment")};
      break;
    case kReveal:
      message = Reveal{in.Hash("the share")};
      break;
    case kInput: {
      InputMessage m;
      m.seq = std::uint32_t(in.Var("the input's number", kMaxCount));
      const std::uint8_t kind = in.U8("the input's kind");
      if (in.Ok() && kind > 1) in.Bad("the input's kind is " + std::to_string(kind));
      m.kind = RaceInput(kind);
      m.gameMs = std::int64_t(in.Var("the input's time", kMaxTime));
      m.moves = std::int32_t(in.Var("the reel's moves", kMaxTime));
      message = m;
      break;
    }
    case kMark:
      message = Mark{std::int64_t(in.Var("the mark's time", kMaxTime))};
      break;
    case kMarkAfter:
      message = MarkAfter{std::int64_t(in.Var("the mark's step", kMaxTime))};
      break;
    case kDigest: {
      TurnDigest m;
      m.turn = std::uint32_t(in.Var("the turn", kMaxCount));
      m.digest = in.U64("the digest");
      message = m;
      break;
    }
    case kResume: {
      Resume m;
      m.race = in.Hash("the race");
      m.inputs = std::uint32_t(in.Var("the inputs received", kMaxCount));
      m.digests = std::uint32_t(in.Var("the digests received", kMaxCount));
      message = m;
      break;
    }
    case kGoodbye: {
      Goodbye m;
      const std::uint8_t reason = in.U8("the reason");
      if (in.Ok() && reason > Goodbye::Split) in.Bad("the reason is " + std::to_string(reason));
      m.reason = Goodbye::Reason(reason);
      m.turn = std::uint32_t(in.Var("the turn", kMaxCount));
      m.why = in.Str("the reason's text", kMaxWhy);
      message = std::move(m);
      break;
    }
    case kPace: {
      PaceMessage m;
      m.rate = std::int32_t(in.Var("the pace", kMaxNetRate));
      if (in.Ok() && m.rate < 1) in.Bad("the pace is 0");
      message = m;
      break;
    }
    case kPause: {
      PauseMessage m;
      const std::uint8_t paused = in.U8("paused");
      if (in.Ok() && paused > 1) in.Bad("paused is " + std::to_string(paused));
      m.paused = paused == 1;
      message = m;
      break;
    }
    default:
      if (in.Ok()) in.Bad("a message of unknown type " + std::to_string(body[0]));
  }
  // Refusing trailing bytes means each message has only one encoding length.
  if (in.Ok() && !in.Done()) in.Bad("bytes follow the message's last field");
  if (!in.Ok()) return Fail(in.problem);
  return message;
}

// Bytes are appended and every complete frame is decoded into ready_. Once a frame has failed, all
// later input is ignored and the answer stays false.
bool FrameReader::Feed(ByteView bytes) {
  if (Failed()) return false;
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  while (Parse()) {
  }
  // What was read is let go once it is a good part of what is held.
  if (start_ > 4096 && start_ * 2 > buffer_.size()) {
    // Compacting only when more than 4096 bytes, and over half of the buffer, have been consumed
    // keeps front erasing rare. For example, start_ 5000 of 8000 held bytes triggers it.
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
    start_ = 0;
  }
  return !Failed();
}

// This gives true when one frame was decoded and consumed. It gives false when more bytes are
// needed, or when problem_ has just been set. The length prefix may take at most 5 bytes.
bool FrameReader::Parse() {
  if (Failed()) return false;
  const std::size_t held = buffer_.size() - start_;
  std::uint64_t length = 0;
  std::size_t head = 0;
  for (;; ++head) {
    if (head == held) return false;  // the length has not all come
    if (head == 5) {
      problem_ = "a frame's length does not read";
      return false;
    }
    const std::uint8_t b = buffer_[start_ + head];
    length |= std::uint64_t(b & 0x7f) << (7 * head);
    if (!(b & 0x80)) break;
  }
  // head now counts the prefix bytes, including the last one, which has no continuation bit.
  ++head;
  if (length == 0) {
    problem_ = "an empty frame";
    return false;
  }
  if (length > MaxFrameBytes()) {
    problem_ = "a frame of " + std::to_string(length) + " bytes, over the largest of " +
               std::to_string(MaxFrameBytes());
    return false;
  }
  // Only a data file is large: any other frame is refused by its length as
  // soon as its type has come, not once it has all been held.
  if (held > head && buffer_[start_ + head] != kFile && length > kMaxSmallFrame) {
    // Here the type byte is present and is not kFile, so a small-type frame with a large length is
    // refused before its body is buffered.
    problem_ = "a frame of " + std::to_string(length) + " bytes, over the largest of " +
               std::to_string(kMaxSmallFrame) + " for its type";
    return false;
  }
  // The buffer may hold part of this body plus bytes of later frames; only a complete body is
  // decoded.
  if (held - head < length) return false;
  Result<NetMessage> message =
      DecodeMessage(ByteView(buffer_).subspan(start_ + head, std::size_t(length)));
  if (!message.ok()) {
    problem_ = message.problem;
    return false;
  }
  // The read position moves only after a successful decode, so a failed frame's bytes stay
  // unconsumed.
  start_ += head + std::size_t(length);
  ready_.push_back(*std::move(message));
  return true;
}

// Messages come out in arrival order. ready_ is cleared only once it is drained, so moved-from
// entries are never handed out again. After nullopt, Feed must bring more bytes.
std::optional<NetMessage> FrameReader::Next() {
  if (nextReady_ == ready_.size()) {
    ready_.clear();
    nextReady_ = 0;
    return std::nullopt;
  }
  return std::move(ready_[nextReady_++]);
}

const char* MessageName(const NetMessage& message) {
  static constexpr const char* kNames[] = {"Hello",     "File",  "Agree",  "Commit", "Reveal",
                                           "Input",     "Mark",  "Digest", "Resume", "Goodbye",
                                           "MarkAfter", "Pause", "Pace"};
  // The variant's index picks the name, so kNames must list NetMessage's alternatives in their
  // declared order.
  return kNames[message.index()];
}

}  // namespace marupeko
