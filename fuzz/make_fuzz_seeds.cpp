// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small valid files of each format, made with the project's writers,
// as the fuzzers' starting corpus.
#include <cstdio>
#include <string>

#include "core/data/archive_writer.h"
#include "core/data/board_map.h"
#include "core/data/character_sheet.h"
#include "core/data/file_io.h"
#include "core/data/replay_file.h"
#include "core/data/roles.h"
#include "core/net/handshake.h"
#include "core/platform/random.h"

using namespace marupeko;

namespace {
// A seed that cannot be made or written is told and left out.
void Write(const std::string& path, const Result<Bytes>& bytes) {
  // A seed that could not be built passes its problem on as the write's failure, so both kinds are
  // reported alike on stderr and the other seeds are still written.
  const Result<> written = bytes.ok() ? WriteWholeFile(path, *bytes) : Fail(bytes.problem);
  if (!written.ok()) std::fprintf(stderr, "%s: %s\n", path.c_str(), written.problem.c_str());
}
// Fills w * h pixels in runs of seven, cycling through `colours` values, each a multiple of
// 0x0A1B2C: with colours 3, pixel 14 gives (14 / 7) % 3 = 2, so 0x143658.
std::vector<std::uint32_t> Painted(int w, int h, int colours) {
  std::vector<std::uint32_t> px;
  for (int i = 0; i < w * h; ++i) px.push_back(std::uint32_t((i / 7) % colours) * 0x0A1B2Cu);
  return px;
}
}  // namespace

int main(int argc, char** argv) {
  // The five output folders come in a fixed order; any other count prints the usage and exits with
  // status 2.
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: make_fuzz_seeds ARCHIVE_DIR BOARD_DIR CHARACTER_DIR BMP_DIR REPLAY_DIR\n");
    return 2;
  }
  const std::string archives = argv[1], boards = argv[2], characters = argv[3], pictures = argv[4],
                    replays = argv[5];
  // A 3 x 2 bitmap of 24 bits, and a short WAV.
  ByteWriter bmp;
  bmp.Raw(AsBytes(std::string("BM")));
  // The header as 32-bit fields: file size 54 + 16, reserved, pixel offset 54, info size 40, width
  // 3, height 2, planes 1 and 24 bits packed into one field, then zeros for compression and the
  // remaining fields; "BM" plus these thirteen fields make the 54 bytes.
  for (std::int32_t v : {54 + 16, 0, 54, 40, 3, 2, 1 | 24 << 16, 0, 0, 0, 0, 0, 0}) bmp.I32(v);
  bmp.Raw(Bytes(16, 0x80));
  Write(pictures + "/title.bmp", bmp.Take());
  ByteWriter wav;
  wav.Raw(AsBytes(std::string("RIFF")));
  // The RIFF size counts "WAVE" (4), the fmt chunk (24), the data chunk's header (8) and its 8
  // bytes: 36 + 8.
  wav.I32(36 + 8);
  wav.Raw(AsBytes(std::string("WAVEfmt ")));
  // The fmt chunk: size 16, format 1 and one channel packed, 22050 per second, 44100 bytes per
  // second, then block align 2 and 16 bits packed.
  for (std::int32_t v : {16, 1 | 1 << 16, 22050, 44100, 2 | 16 << 16}) wav.I32(v);
  wav.Raw(AsBytes(std::string("data")));
  wav.I32(8);
  wav.Raw(Bytes(8, 0));
  Write(pictures + "/step.wav", wav.Take());

  ArchiveSource tiles;
  tiles.name = "tiles";
  tiles.images.push_back({"modoru", 80, 150, 0, Painted(80, 150, 40)});
  // An entry of kind 2, one pixel square, that carries no pixels.
  tiles.images.push_back({"skip", 1, 1, 2, {}});
  tiles.images.push_back({"MasuBase", 80, 150, 0, Painted(80, 150, 3)});
  Write(archives + "/tiles.ymd", WriteImageArchive(tiles));
  ArchiveSource small;
  small.images.push_back({"a", 3, 2, 0, Painted(3, 2, 6)});
  small.images.push_back({"b", 2, 2, 1, Painted(2, 2, 30)});
  Write(archives + "/small.ymd", WriteImageArchive(small));
  // An archive with no name and no images at all.
  Write(archives + "/empty.ymd", WriteImageArchive(ArchiveSource{}));

  ArchiveSource character;
  character.name = "シード";
  // One image per sprite name (kind 0) and one per expression name (kind 1).
  for (const char* n : kSpriteNames) character.images.push_back({n, 50, 60, 0, Painted(50, 60, 5)});
  for (const char* n : kExpressionNames)
    character.images.push_back({n, 100, 135, 1, Painted(100, 135, 9)});
  CharacterSheet sheet;
  sheet.stamina = 30;
  sheet.stepSound = 1;
  sheet.spinInterval = 50;
  sheet.spinStep = 5;
  sheet.lines = {"いち", "に", "さん"};
  // Giving the archive an encoded sheet is what makes it a character's archive.
  character.sheet = *EncodeCharacterSheet(sheet);
  Write(characters + "/character.ycd", WriteImageArchive(character));
  // The same character file also goes among the archives, so the archive fuzzers start from a
  // character too.
  Write(archives + "/character.ycd", WriteImageArchive(character));
  // The same with English lines after its own.
  ArchiveSource english = character;
  // The sheet keeps its earlier fields; one English line is left empty.
  sheet.englishLines = {"one", "", "three"};
  english.sheet = *EncodeCharacterSheet(sheet);
  Write(characters + "/english.ycd", WriteImageArchive(english));

  std::vector<Square> squares;
  for (int i = 0; i < 16; ++i) {
    Square s;
    // Sixteen squares: square 4 is susume with value 2, square 5 modoru with value 3, square 8
    // goal1, every other one normal with value 0.
    s.kindName = i == 8 ? "goal1" : i == 4 ? "susume" : i == 5 ? "modoru" : "normal";
    s.value = i == 4 ? 2 : i == 5 ? 3 : 0;
    s.text = "マス";
    squares.push_back(s);
  }
  Write(boards + "/board.ybd", WriteBoardMap(squares));

  // A short race on these files, as a replay.
  const Result<Bytes> characterFile = WriteImageArchive(character);
  const Result<Bytes> tileFile = WriteImageArchive(tiles);
  const Result<Bytes> boardFile = WriteBoardMap(squares);
  if (characterFile.ok() && tileFile.ok() && boardFile.ok()) {
    Replay replay;
    replay.gameVersion = "1.0.1";
    // Two copies of the character, then the tiles, then the board.
    replay.files = {*characterFile, *characterFile, *tileFile, *boardFile};
    replay.players = {ReplaySide{"シード", 1}, ReplaySide{"", 2}};
    replay.chance = ChanceState{GameRandom(1).SaveState(), 2, {0, 3, 5}, 4};
    replay.stops = {{1, 0, false, 40, 3}, {2, 1, true, 7, 5}, {3, 0, false, 40, 2}};
    replay.inputs = {
        {RaceInput::SlotButton, 9000}, {RaceInput::SlotButton, 9400}, {RaceInput::Board, 11000}};
    replay.outcome = {0, 3, {{1, 0, 3, 4}, {2, 1, 5, 6}, {2, 1, 3, 3}, {3, 0, 2, 6}}};
    Write(replays + "/race.mprp", WriteReplay(replay));
    // The same race as its journal, caught mid-way with a record cut short.
    Replay start = replay;
    start.stops.clear();
    start.inputs.clear();
    start.outcome = {};
    Result<Bytes> journal = WriteJournalHead(start);
    if (journal.ok()) {
      for (const Bytes& record : {JournalRecord(replay.inputs[0]), JournalRecord(replay.stops[0]),
                                  JournalRecord(replay.inputs[1]), JournalRecord(replay.stops[1])})
        journal->insert(journal->end(), record.begin(), record.end());
      const Bytes cut = JournalRecord(replay.inputs[2]);
      // Only the first four bytes of the third input's record, so the journal ends partway through
      // a record.
      journal->insert(journal->end(), cut.begin(), cut.begin() + 4);
    }
    // When the head could not be written, the head's problem is what gets reported.
    Write(replays + "/race.mprj", journal);

    // A host's whole stream to a guest that brings the same character: the
    // guest's own file first, then the host's hello, files, agreement,
    // commitment and share, then a little of a race.
    NetOffer hostOffer, guestOffer;
    hostOffer.role = Role::Host;
    guestOffer.role = Role::Guest;
    hostOffer.files = replay.files;
    // The host leaves Character2 empty and the guest brings it, so the host must take the guest's
    // file, which is the stream's first frame.
    hostOffer.files[Character2].clear();
    guestOffer.files[Character2] = replay.files[Character2];
    // Different shares for the two sides.
    hostOffer.share.fill(1);
    guestOffer.share.fill(2);
    Handshake host(hostOffer), guest(guestOffer);
    Bytes stream = EncodeFrame(FileMessage{Character2, replay.files[Character2]});
    Bytes toGuest = host.Start(), toHost = guest.Start();
    FrameReader atGuest, atHost;
    // Up to ten rounds, ending early once neither side has anything to send; only the host's bytes
    // to the guest go into the stream.
    for (int round = 0; round < 10 && !(toGuest.empty() && toHost.empty()); ++round) {
      stream.insert(stream.end(), toGuest.begin(), toGuest.end());
      // std::exchange hands the bytes over and leaves both buffers empty before each side's next
      // output is taken.
      atGuest.Feed(std::exchange(toGuest, {}));
      atHost.Feed(std::exchange(toHost, {}));
      while (auto m = atGuest.Next()) guest.Take(*m);
      while (auto m = atHost.Next()) host.Take(*m);
      toGuest = host.TakeOut();
      toHost = guest.TakeOut();
    }
    // A few frames of a race after the handshake: marks, a turn digest and both players' inputs.
    for (const NetMessage& m :
         {NetMessage{Mark{4000}}, NetMessage{TurnDigest{1, 42}},
          NetMessage{InputMessage{0, RaceInput::SlotButton, 9000, 0}},
          NetMessage{InputMessage{1, RaceInput::SlotButton, 9400, 7}}, NetMessage{Mark{12000}}}) {
      const Bytes f = EncodeFrame(m);
      stream.insert(stream.end(), f.begin(), f.end());
    }
    Write(replays + "/handshake.frames", stream);
  }
  return 0;
}
