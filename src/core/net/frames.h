// SPDX-License-Identifier: GPL-3.0-or-later
// What two games say to each other over a network, as frames on a byte
// stream: a length, a type and the message's fields. The other side is
// outside input: the reader checks every length against a cap before it
// keeps a byte, and every field before it is used, and says why it refused.
// The layout is in docs/file-formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/race_inputs.h"
#include "core/data/replay_file.h"
#include "core/data/result.h"

namespace marupeko {

// Changes whenever a frame changes its layout or meaning.
inline constexpr std::uint32_t kNetProtocol = 2;
// The largest frame: a data file at the game's own file limit and its head.
// Every other message is far smaller and has a cap of its own.
std::size_t MaxFrameBytes();
inline constexpr std::size_t kMaxSmallFrame = 4096;

enum class Role : std::uint8_t { Host = 0, Guest = 1 };
// The host plays player 1 and brings the board and the tiles; the guest
// plays player 2.
inline int SideOf(Role role) {
  return role == Role::Host ? 0 : 1;
}

using Sha256Bytes = std::array<std::uint8_t, 32>;

// Who is at the other end: the first message each side sends.
struct Hello {
  std::uint32_t protocol = kNetProtocol;
  std::string gameVersion;
  Role role = Role::Host;
  std::string name;          // the player's name, UTF-8
  std::int32_t control = 2;  // Control::Person or Control::Computer
  friend bool operator==(const Hello&, const Hello&) = default;
};

// One data file a side brings, carried whole.
struct FileMessage {
  ReplayFileSlot slot = Character1;
  Bytes bytes;
  friend bool operator==(const FileMessage&, const FileMessage&) = default;
};

// What a side made of the agreed data: each file's SHA-256, and a digest of
// a few computer races played on it.
struct Agree {
  std::array<Sha256Bytes, kReplayFiles> files{};
  std::uint64_t rules = 0;
  friend bool operator==(const Agree&, const Agree&) = default;
};

// Commit-reveal of each side's share of the race's chance.
struct Commit {
  Sha256Bytes hash{};
  friend bool operator==(const Commit&, const Commit&) = default;
};
struct Reveal {
  Sha256Bytes share{};
  friend bool operator==(const Reveal&, const Reveal&) = default;
};

// A person's input, on the side that owns the input: its number among the
// side's inputs (from 0), its kind, its game time since the race started,
// and for a stop press the reel's moves since the spin started.
struct InputMessage {
  std::uint32_t seq = 0;
  RaceInput kind = RaceInput::SlotButton;
  std::int64_t gameMs = 0;
  std::int32_t moves = 0;
  friend bool operator==(const InputMessage&, const InputMessage&) = default;
};

// "Nothing from me before game time `gameMs`" (since the race started).
struct Mark {
  std::int64_t gameMs = 0;
  friend bool operator==(const Mark&, const Mark&) = default;
};

// The same, as so much game time after the sender's last mark or input: the
// mark a running owner sends several times a second, in three bytes.
struct MarkAfter {
  std::int64_t deltaMs = 0;
  friend bool operator==(const MarkAfter&, const MarkAfter&) = default;
};

// The race as it stood at a turn's stop, digested.
struct TurnDigest {
  std::uint32_t turn = 0;
  std::uint64_t digest = 0;
  friend bool operator==(const TurnDigest&, const TurnDigest&) = default;
};

// After a dropped link: which race, and how much of the other side's inputs
// and digests arrived.
struct Resume {
  Sha256Bytes race{};
  std::uint32_t inputs = 0;
  std::uint32_t digests = 0;
  friend bool operator==(const Resume&, const Resume&) = default;
};

// The last word before a side closes the link: why, in the words the other
// side shows, and the turn of a split (0 for none).
struct Goodbye {
  enum Reason : std::uint8_t { Left = 0, Refused = 1, Split = 2 };
  Reason reason = Left;
  std::uint32_t turn = 0;
  std::string why;
  friend bool operator==(const Goodbye&, const Goodbye&) = default;
};

// The sender's player paused the race (or let it go on): both machines
// stand still until either says go on.
struct PauseMessage {
  bool paused = false;
  friend bool operator==(const PauseMessage&, const PauseMessage&) = default;
};

// The pace both machines play at, as the host chose it: game milliseconds in
// one wall millisecond (1 at normal speed). A person's reel runs at its own
// pace whatever it is.
inline constexpr int kMaxNetRate = 16;
struct PaceMessage {
  std::int32_t rate = 1;
  friend bool operator==(const PaceMessage&, const PaceMessage&) = default;
};

using NetMessage = std::variant<Hello, FileMessage, Agree, Commit, Reveal, InputMessage, Mark,
                                TurnDigest, Resume, Goodbye, MarkAfter, PauseMessage, PaceMessage>;

// The frame of a message, ready to send.
Bytes EncodeFrame(const NetMessage& message);

// Takes the stream's bytes as they come, in any pieces, and gives back
// whole messages. The first frame that does not read stops it for good:
// nothing after a bad frame can be trusted to start where a frame starts.
class FrameReader {
 public:
  // Adds bytes; false once the stream has failed (Problem() says why).
  bool Feed(ByteView bytes);
  // The next whole message, if one has come.
  std::optional<NetMessage> Next();
  const std::string& Problem() const { return problem_; }
  bool Failed() const { return !problem_.empty(); }
  // Bytes held that make no whole frame yet.
  std::size_t Waiting() const { return buffer_.size() - start_; }

 private:
  bool Parse();
  Bytes buffer_;
  std::size_t start_ = 0;
  std::vector<NetMessage> ready_;
  std::size_t nextReady_ = 0;
  std::string problem_;
};

// One frame's body (type and fields, without the length) as a message.
Result<NetMessage> DecodeMessage(ByteView body);

// The message's name as a reason says it ("Hello", "Mark").
const char* MessageName(const NetMessage& message);

}  // namespace marupeko
