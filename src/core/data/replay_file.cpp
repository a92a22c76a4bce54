// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/replay_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/data/file_io.h"
#include "core/data/sha256.h"
#include "core/data/zlib_body.h"
#include "core/platform/random.h"

namespace marupeko {
namespace {

// Names used in refusal messages, indexed in ReplayFileSlot order: characters, tiles, board.
constexpr const char* kFileNames[kReplayFiles] = {"player 1's character", "player 2's character",
                                                  "the tile archive", "the board map"};
// Magic, format, the version's length byte, inflated and compressed sizes.
constexpr std::size_t kFixedHeader = 4 + 4 + 1 + 4 + 4;
// A stop on disk: turn (i32), player (u8), byPerson (u8), moves (i32), digit (u8), 11 bytes in
// all, the same in the body and in a journal's stop record.
constexpr std::size_t kStopBytes = 4 + 1 + 1 + 4 + 1;
// An input on disk: kind (u8) then game time in ms (i64), 9 bytes.
constexpr std::size_t kInputBytes = 1 + 8;
// A landing on disk: turn (i32), player (u8), count (i32), square (i32), 13 bytes.
constexpr std::size_t kLandingBytes = 4 + 1 + 4 + 4;

// Builds a byte buffer of little-endian fields.
class Writer {
 public:
  void U8(std::uint32_t v) { bytes_.push_back(std::uint8_t(v)); }
  void U16(std::uint32_t v) { Le(v, 2); }
  void U32(std::uint32_t v) { Le(v, 4); }
  // Going through uint32 writes a negative value as two's complement, so -1 becomes FF FF FF FF,
  // and Cursor::I32 reads it back as -1.
  void I32(std::int32_t v) { Le(std::uint64_t(std::uint32_t(v)), 4); }
  void I64(std::int64_t v) { Le(std::uint64_t(v), 8); }
  void Raw(ByteView b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  Bytes& bytes() { return bytes_; }

 private:
  // Least significant byte first: U16(0x1234) pushes 0x34, then 0x12.
  void Le(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(std::uint8_t(v >> (8 * i)));
  }
  Bytes bytes_;
};

// Reads forward; every read checks that its bytes are there, and the first
// that is not leaves the reader failed with nothing more read.
class Cursor {
 public:
  explicit Cursor(ByteView data) : data_(data) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return data_.size() - pos_; }
  // A failed take returns an empty view and leaves the position where it was, so every later read
  // also fails. Callers may therefore read several fields and check ok() once.
  ByteView Take(std::size_t n) {
    if (!ok_ || n > left()) {
      ok_ = false;
      return {};
    }
    ByteView out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  // After a failed Take the view is empty, so the value reads as 0.
  std::uint64_t Le(std::size_t n) {
    const ByteView b = Take(n);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < b.size(); ++i) v |= std::uint64_t(b[i]) << (8 * i);
    return v;
  }
  std::uint32_t U8() { return std::uint32_t(Le(1)); }
  std::uint32_t U16() { return std::uint32_t(Le(2)); }
  std::uint32_t U32() { return std::uint32_t(Le(4)); }
  std::int32_t I32() { return std::int32_t(std::uint32_t(Le(4))); }
  std::int64_t I64() { return std::int64_t(Le(8)); }

 private:
  ByteView data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Copies the bytes as they are; nothing checks their encoding.
std::string Text(ByteView b) {
  return std::string(b.begin(), b.end());
}

// Bounds every count read from or written to a replay, so count times record size stays small: at
// most 100000 × 13 bytes.
Result<> CheckCount(const char* what, std::size_t count) {
  if (count > kMaxReplayEvents)
    return Fail(std::to_string(count) + " " + what + " (a replay holds at most " +
                std::to_string(kMaxReplayEvents) + ")");
  return {};
}

// One stop as the body and the journal write it; nothing when it is not one
// a race can make.
std::optional<ReelStop> ReadStop(Cursor& c) {
  // Every field is read before any is checked. A stop cut short reads as zeros, and its turn of 0
  // then fails the check. The player byte is 1 or 2 on disk, so byte 2 gives index 1.
  ReelStop s;
  s.turn = c.I32();
  s.player = std::int32_t(c.U8()) - 1;
  const std::uint32_t byPerson = c.U8();
  s.byPerson = byPerson == 1;
  s.moves = c.I32();
  s.digit = std::int32_t(c.U8());
  // Moves are capped at kRaceLimitMs, the same bound as game time.
  if (s.turn < 1 || std::size_t(s.turn) > kMaxReplayEvents || (s.player != 0 && s.player != 1) ||
      byPerson > 1 || s.moves < 0 || s.moves > kRaceLimitMs || s.digit < 1 || s.digit > 6)
    return std::nullopt;
  return s;
}

// Reads the sections in the order WriteReplay writes them: carried files, players, chance, stops,
// inputs, outcome. The first problem ends the read with a message naming it.
Result<Replay> ReadBody(ByteView body) {
  Cursor c(body);
  Replay r;
  for (std::size_t i = 0; i < kReplayFiles; ++i) {
    const std::uint32_t length = c.U32();
    // The limit is only checked when the length itself was read. Otherwise the Take below fails
    // and reports the file as cut short.
    if (c.ok() && length > kMaxDataFileBytes)
      return Fail(std::string(kFileNames[i]) + " is " + std::to_string(length) +
                  " bytes, over the game's limit for a data file");
    const ByteView file = c.Take(length);
    const ByteView digest = c.Take(32);
    if (!c.ok()) return Fail(std::string(kFileNames[i]) + " is cut short");
    // Each carried file is followed by the 32-byte SHA-256 of its bytes, so damage inside a file
    // is caught before any reader parses it.
    if (!std::equal(digest.begin(), digest.end(), Sha256(file).begin()))
      return Fail(std::string(kFileNames[i]) + " does not match its SHA-256");
    r.files[i].assign(file.begin(), file.end());
  }
  for (std::size_t i = 0; i < 2; ++i) {
    ReplaySide& p = r.players[i];
    const std::uint32_t length = c.U16();
    if (c.ok() && length > kMaxReplayName)
      return Fail("player " + std::to_string(i + 1) + "'s name is over " +
                  std::to_string(kMaxReplayName) + " bytes");
    p.name = Text(c.Take(length));
    // 1 is the computer and 2 a person; any other value is refused below.
    p.control = std::int32_t(c.U8());
    if (c.ok() && p.control != 1 && p.control != 2)
      return Fail("player " + std::to_string(i + 1) + "'s controller " + std::to_string(p.control) +
                  " is neither the computer (1) nor a person (2)");
  }
  const std::uint32_t engineLength = c.U16();
  if (c.ok() && engineLength > kMaxReplayEngine)
    return Fail("the random state is over " + std::to_string(kMaxReplayEngine) + " bytes");
  r.chance.engine = Text(c.Take(engineLength));
  // The engine text is tried on a throwaway generator, so a replay whose chance cannot be restored
  // is refused here rather than when the race is rebuilt.
  if (c.ok() && !GameRandom(0).RestoreState(r.chance.engine))
    return Fail("the random state at the race's start does not read");
  r.chance.reelNext = c.I32();
  for (std::int32_t& d : r.chance.reel) d = c.I32();
  r.chance.reelOffset = c.I32();
  // One check covers the five reel values read above, since a failed read leaves the cursor
  // failed.
  if (!c.ok()) return Fail("the body is cut short before its stops");
  // The reel's digits must be 0 to 5 and its offset 1 to 30 rows.
  const auto digit = [](std::int32_t d) { return d >= 0 && d < kReplayReelDigits; };
  if (!digit(r.chance.reelNext) ||
      !std::all_of(r.chance.reel.begin(), r.chance.reel.end(), digit) || r.chance.reelOffset < 1 ||
      r.chance.reelOffset > kReplayReelRows)
    return Fail("the reel's state at the race's start [" + std::to_string(r.chance.reelNext) + "," +
                std::to_string(r.chance.reel[0]) + "," + std::to_string(r.chance.reel[1]) + "," +
                std::to_string(r.chance.reel[2]) + "," + std::to_string(r.chance.reelOffset) +
                "] is not one the reel can have (digits 0 to " +
                std::to_string(kReplayReelDigits - 1) + ", an offset of 1 to " +
                std::to_string(kReplayReelRows) + ")");

  const std::uint32_t stops = c.U32();
  // The count is capped before it is multiplied, so stops × 11 cannot wrap. A count the remaining
  // bytes cannot hold is then refused before the loop allocates anything.
  if (Result<> n = CheckCount("stops", stops); !n.ok()) return Fail(n.problem);
  if (stops * kStopBytes > c.left()) return Fail("the body is cut short in its stops");
  for (std::uint32_t i = 0; i < stops; ++i) {
    const std::optional<ReelStop> s = ReadStop(c);
    if (!s) return Fail("stop " + std::to_string(i + 1) + " is not one a race can make");
    r.stops.push_back(*s);
  }
  const std::uint32_t inputs = c.U32();
  if (Result<> n = CheckCount("inputs", inputs); !n.ok()) return Fail(n.problem);
  if (inputs * kInputBytes > c.left()) return Fail("the body is cut short in its inputs");
  // Input times must not go backwards; equal times are allowed, and the first may be 0.
  std::int64_t last = 0;
  for (std::uint32_t i = 0; i < inputs; ++i) {
    const std::uint32_t kind = c.U8();
    const std::int64_t ms = c.I64();
    if (kind > 1 || ms < last)
      return Fail("input " + std::to_string(i + 1) + " is not one a race can take");
    if (ms > kRaceLimitMs)
      return Fail("input " + std::to_string(i + 1) + " comes at " + std::to_string(ms) +
                  " ms, after the " + std::to_string(kRaceLimitMs) + " ms a race can last");
    last = ms;
    r.inputs.push_back({RaceInput(kind), ms});
  }
  // The winner byte is 1 or 2 on disk and becomes an index of 0 or 1.
  const std::uint32_t winner = c.U8();
  r.outcome.winner = std::int32_t(winner) - 1;
  r.outcome.turns = c.I32();
  const std::uint32_t landings = c.U32();
  // The winner, the turns and the landing count are read before one check covers all three.
  if (!c.ok()) return Fail("the body is cut short before its outcome");
  if (winner != 1 && winner != 2)
    return Fail("the winner " + std::to_string(winner) + " is neither player 1 nor 2");
  if (r.outcome.turns < 0 || std::size_t(r.outcome.turns) > kMaxReplayEvents)
    return Fail("the outcome's " + std::to_string(r.outcome.turns) + " turns are not 0 to " +
                std::to_string(kMaxReplayEvents));
  if (Result<> n = CheckCount("landings", landings); !n.ok()) return Fail(n.problem);
  if (landings * kLandingBytes > c.left()) return Fail("the body is cut short in its landings");
  for (std::uint32_t i = 0; i < landings; ++i) {
    ReplayLanding l;
    l.turn = c.I32();
    l.player = std::int32_t(c.U8()) - 1;
    l.count = c.I32();
    l.square = c.I32();
    // A landing's count lies within ±kMaxSquareValue, because it is a digit or a square's value.
    if (l.turn < 1 || std::size_t(l.turn) > kMaxReplayEvents || (l.player != 0 && l.player != 1) ||
        l.square < 0 || l.square >= kMaxSquares || l.count < -kMaxSquareValue ||
        l.count > kMaxSquareValue)
      return Fail("landing " + std::to_string(i + 1) + " is not one a race can make");
    r.outcome.landings.push_back(l);
  }
  // The body must end exactly after the landings; trailing bytes refuse the replay.
  if (c.left() != 0)
    return Fail("there are " + std::to_string(c.left()) + " bytes after the outcome");
  return r;
}

}  // namespace

// Sums each section at its cap: for example each player takes 2 + 1024 + 1 = 1027 bytes, and the
// stops 4 + 100000 × 11.
std::size_t MaxReplayBody() {
  return kReplayFiles * (4 + kMaxDataFileBytes + 32) + 2 * (2 + kMaxReplayName + 1) +
         (2 + kMaxReplayEngine + 5 * 4) + 4 + kMaxReplayEvents * kStopBytes + 4 +
         kMaxReplayEvents * kInputBytes + 1 + 4 + 4 + kMaxReplayEvents * kLandingBytes;
}

// Writes the body first, because the header records its inflated and compressed sizes. The limits
// checked here match those ReadBody applies, so a replay written within them stays within the
// reader's caps.
Result<Bytes> WriteReplay(const Replay& replay) {
  if (replay.gameVersion.empty() || replay.gameVersion.size() > kMaxReplayVersion)
    return Fail("the game version must be 1 to " + std::to_string(kMaxReplayVersion) + " bytes");
  Writer body;
  for (std::size_t i = 0; i < kReplayFiles; ++i) {
    const Bytes& file = replay.files[i];
    if (file.size() > kMaxDataFileBytes)
      return Fail(std::string(kFileNames[i]) + " is over the game's limit for a data file");
    body.U32(std::uint32_t(file.size()));
    body.Raw(file);
    body.Raw(Sha256(file));
  }
  for (const ReplaySide& p : replay.players) {
    if (p.name.size() > kMaxReplayName) return Fail("a player's name is too long for a replay");
    body.U16(std::uint32_t(p.name.size()));
    body.Raw(AsBytes(p.name));
    body.U8(std::uint32_t(p.control));
  }
  if (replay.chance.engine.size() > kMaxReplayEngine)
    return Fail("the random state is too long for a replay");
  body.U16(std::uint32_t(replay.chance.engine.size()));
  body.Raw(AsBytes(replay.chance.engine));
  body.I32(replay.chance.reelNext);
  for (std::int32_t d : replay.chance.reel) body.I32(d);
  body.I32(replay.chance.reelOffset);
  // All three counts are checked before any of them is written, so a replay over a cap gives no
  // bytes at all.
  for (auto [what, n] :
       {std::pair{"stops", replay.stops.size()}, std::pair{"inputs", replay.inputs.size()},
        std::pair{"landings", replay.outcome.landings.size()}})
    if (Result<> ok = CheckCount(what, n); !ok.ok()) return Fail(ok.problem);
  body.U32(std::uint32_t(replay.stops.size()));
  for (const ReelStop& s : replay.stops) {
    body.I32(s.turn);
    body.U8(std::uint32_t(s.player + 1));
    body.U8(s.byPerson ? 1 : 0);
    body.I32(s.moves);
    body.U8(std::uint32_t(s.digit));
  }
  body.U32(std::uint32_t(replay.inputs.size()));
  for (const TimedInput& in : replay.inputs) {
    body.U8(std::uint32_t(in.kind));
    body.I64(in.gameMs);
  }
  // Players and winners go back to 1 and 2 on disk.
  body.U8(std::uint32_t(replay.outcome.winner + 1));
  body.I32(replay.outcome.turns);
  body.U32(std::uint32_t(replay.outcome.landings.size()));
  for (const ReplayLanding& l : replay.outcome.landings) {
    body.I32(l.turn);
    body.U8(std::uint32_t(l.player + 1));
    body.I32(l.count);
    body.I32(l.square);
  }

  // The plain size goes into the header; the reader inflates to exactly that many bytes.
  const Bytes& plain = body.bytes();
  Result<Bytes> packed = Deflate(plain);
  if (!packed.ok()) return Fail(packed.problem);

  Writer out;
  // Header: magic, format (u32), version length (u8, at most 32), version bytes, inflated size,
  // compressed size. Its fixed part is what kFixedHeader counts.
  out.Raw(kReplayMagic);
  out.U32(kReplayFormat);
  out.U8(std::uint32_t(replay.gameVersion.size()));
  out.Raw(AsBytes(replay.gameVersion));
  out.U32(std::uint32_t(plain.size()));
  out.U32(std::uint32_t(packed->size()));
  out.Raw(*packed);
  return std::move(out.bytes());
}

// Parses the carried files with the game's own readers in the order characters, tiles, board. The
// first refusal ends the read. The folder is only a label, since nothing is read from disk.
Result<RaceData> ReadCarriedFiles(const std::array<Bytes, kReplayFiles>& files) {
  RaceData data;
  data.folder = "(replay)";
  for (std::size_t i = 0; i < 2; ++i) {
    data.characters[i] = ParseCharacter(files[i]);
    if (!data.characters[i].ok())
      return Fail(std::string(kFileNames[i]) + " is refused: " + data.characters[i].problem);
  }
  // The tile archive is read in memory, so its load record is built here, marked Ok, from the
  // archive result.
  ArchiveReadResult tiles = ReadImageArchive(files[TileFile], ArchiveLayout::Tiles());
  if (!tiles.ok()) return Fail(std::string(kFileNames[TileFile]) + " is refused: " + tiles.problem);
  data.tiles.status = LoadStatus::Ok;
  data.tiles.archive = std::move(tiles);
  data.board = ParseBoard(files[BoardFile]);
  if (!data.board.ok())
    return Fail(std::string(kFileNames[BoardFile]) + " is refused: " + data.board.problem);
  return data;
}

// Reads and checks the header, inflates the body within its cap, reads the body and then parses
// the carried files. A replay is returned only when every step passes.
Result<LoadedReplay> ReadReplay(ByteView file) {
  Cursor c(file);
  const ByteView magic = c.Take(4);
  if (!c.ok() || !std::equal(magic.begin(), magic.end(), kReplayMagic.begin()))
    return Fail("not a replay: it does not begin with MPRP");
  const std::uint32_t format = c.U32();
  const std::uint32_t versionLength = c.U8();
  // The version is read before the format is checked, so a mismatch can name the game version that
  // wrote the file.
  std::string version = Text(c.Take(versionLength));
  if (!c.ok()) return Fail("the header is cut short");
  const bool versionReads =
      !version.empty() && version.size() <= kMaxReplayVersion &&
      std::all_of(version.begin(), version.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; });
  // A version that is empty, too long or outside printable ASCII shows as "(unreadable)" in
  // messages.
  if (!versionReads) version = "(unreadable)";
  // Format 2 read by this game gives "...this game reads replay format 1 only"; an older format
  // gets no "only".
  if (format != kReplayFormat)
    return Fail("written by version " + version + " of the game in replay format " +
                std::to_string(format) + "; this game reads replay format " +
                std::to_string(kReplayFormat) + (format > kReplayFormat ? " only" : ""));
  if (!versionReads) return Fail("the game version in the header does not read");
  const std::uint32_t inflated = c.U32();
  const std::uint32_t compressed = c.U32();
  if (!c.ok()) return Fail("the header is cut short");
  // The inflated size is capped before inflation, so a small file cannot ask for an unbounded
  // body.
  if (inflated > MaxReplayBody())
    return Fail("the body would inflate to " + std::to_string(inflated) + " bytes, over the " +
                std::to_string(MaxReplayBody()) + " a replay can hold");
  // The compressed length must match the bytes left exactly. With 100 declared and 80 present, the
  // message adds that the file is cut short.
  if (compressed != c.left())
    return Fail("the compressed body should be " + std::to_string(compressed) + " bytes but " +
                std::to_string(c.left()) + " follow the header" +
                (compressed > c.left() ? " (the file is cut short)" : ""));
  Result<Bytes> body = InflateExactly(c.Take(compressed), inflated);
  if (!body.ok()) return Fail(body.problem);
  Result<Replay> replay = ReadBody(*body);
  if (!replay.ok()) return Fail(replay.problem);
  // The version is kept from the header, since the body does not carry it.
  replay->gameVersion = version;

  Result<RaceData> data = ReadCarriedFiles(replay->files);
  if (!data.ok()) return Fail(data.problem);
  LoadedReplay loaded;
  loaded.data = *std::move(data);
  loaded.replay = *std::move(replay);
  return loaded;
}

namespace {
// One tag byte starts each journal record.
constexpr std::uint8_t kInputRecord = 'I';
constexpr std::uint8_t kStopRecord = 'S';
// The journal's own header: magic, then the length of the replay that follows.
constexpr std::size_t kJournalHead = 4 + 4;
}  // namespace

// The head is a whole replay file behind a length, so ReadJournal can parse it with ReadReplay.
// `start` must hold no stops, inputs, landings or turns, or ReadJournal refuses the journal.
Result<Bytes> WriteJournalHead(const Replay& start) {
  Result<Bytes> replay = WriteReplay(start);
  if (!replay.ok()) return replay;
  Writer out;
  out.Raw(kJournalMagic);
  out.U32(std::uint32_t(replay->size()));
  out.Raw(*replay);
  return std::move(out.bytes());
}

// 'I', kind, then game time: 10 bytes.
Bytes JournalRecord(const TimedInput& input) {
  Writer out;
  out.U8(kInputRecord);
  out.U8(std::uint32_t(input.kind));
  out.I64(input.gameMs);
  return std::move(out.bytes());
}

// After its tag, the layout is that of a body stop, so ReadStop reads both.
Bytes JournalRecord(const ReelStop& stop) {
  Writer out;
  out.U8(kStopRecord);
  out.I32(stop.turn);
  out.U8(std::uint32_t(stop.player + 1));
  out.U8(stop.byPerson ? 1 : 0);
  out.I32(stop.moves);
  out.U8(std::uint32_t(stop.digit));
  return std::move(out.bytes());
}

// The head is checked as a complete replay, then the records are appended to it one by one. A tail
// too short for its record ends the read without refusal.
Result<LoadedReplay> ReadJournal(ByteView file) {
  Cursor c(file);
  const ByteView magic = c.Take(4);
  if (!c.ok() || !std::equal(magic.begin(), magic.end(), kJournalMagic.begin()))
    return Fail("not a race's journal: it does not begin with MPRJ");
  const std::uint32_t headLength = c.U32();
  // The head length is checked against the bytes left before it is taken.
  if (!c.ok() || headLength > c.left()) return Fail("the journal's head is cut short");
  Result<LoadedReplay> loaded = ReadReplay(c.Take(headLength));
  if (!loaded.ok()) return Fail("the journal's head: " + loaded.problem);
  Replay& r = loaded->replay;
  // The head must be a bare start; any stop, input, landing or turn in it refuses the journal.
  if (!r.stops.empty() || !r.inputs.empty() || !r.outcome.landings.empty() || r.outcome.turns != 0)
    return Fail("the journal's head holds more than a race's start");
  // A record the game was killed while writing is left; anything else that
  // does not read refuses the journal.
  while (c.left() > 0) {
    const std::uint32_t tag = c.U8();
    if (tag == kInputRecord) {
      // Fewer than 9 bytes after an input tag means the record was cut while writing; it is
      // dropped and reading stops.
      if (c.left() < kInputBytes) break;
      const std::uint32_t kind = c.U8();
      const std::int64_t ms = c.I64();
      const std::int64_t last = r.inputs.empty() ? 0 : r.inputs.back().gameMs;
      // Records carry no count up front, so the event cap is checked on each one. The time bound
      // is the same as for replay inputs.
      if (kind > 1 || ms < last || ms > kRaceLimitMs || r.inputs.size() >= kMaxReplayEvents)
        return Fail("input " + std::to_string(r.inputs.size() + 1) + " is not one a race can take");
      r.inputs.push_back({RaceInput(kind), ms});
    } else if (tag == kStopRecord) {
      if (c.left() < kStopBytes) break;
      const std::optional<ReelStop> s = ReadStop(c);
      // A stop record that fails ReadStop refuses the journal, as does one more than
      // kMaxReplayEvents.
      if (!s || r.stops.size() >= kMaxReplayEvents)
        return Fail("stop " + std::to_string(r.stops.size() + 1) + " is not one a race can make");
      r.stops.push_back(*s);
    } else {
      // An unknown tag is refused rather than skipped, since the length of its record cannot be
      // known.
      return Fail("a record of kind " + std::to_string(tag) + " is not one a journal has");
    }
  }
  return loaded;
}

// The read cap is a head at its largest plus room for the cap of each record kind: 2 tags + 11 + 9
// = 22 bytes per event.
Result<LoadedReplay> LoadJournal(const std::string& path) {
  FileReadResult file = ReadWholeFile(path, kJournalHead + kFixedHeader + kMaxReplayVersion +
                                                DeflateBound(MaxReplayBody()) +
                                                kMaxReplayEvents * (2 + kStopBytes + kInputBytes));
  // A missing file gets a short message; other read failures pass on the reader's own problem.
  if (file.status == FileReadStatus::Missing) return Fail("cannot be opened");
  if (!file.ok()) return Fail(file.problem);
  return ReadJournal(file.bytes);
}

Result<LoadedReplay> LoadReplay(const std::string& path) {
  // The cap is the largest header plus the deflate bound of the largest body, the most a replay
  // the reader accepts can occupy.
  FileReadResult file =
      ReadWholeFile(path, kFixedHeader + kMaxReplayVersion + DeflateBound(MaxReplayBody()));
  if (file.status == FileReadStatus::Missing) return Fail("cannot be opened");
  if (!file.ok()) return Fail(file.problem);
  return ReadReplay(file.bytes);
}

}  // namespace marupeko
