// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/character_file.h"

#include "core/data/file_io.h"

namespace marupeko {
namespace {

// Shared by the archive, character and board loads, which all have status, problem and fault. It
// fills `bytes` and returns true only when the whole file was read; otherwise it sets the load's
// verdict and returns false, so the caller skips parsing.
template <typename Load>
bool ReadOrReport(const std::string& path, Load& load, Bytes& bytes) {
  FileReadResult file = ReadWholeFile(path);
  if (file.status == FileReadStatus::Missing) {
    load.status = LoadStatus::Missing;
    return false;
  }
  if (!file.ok()) {
    // A folder, a named pipe or a file that cannot be read under the name
    // of a data file is refused like a damaged file, not taken as missing.
    load.status = LoadStatus::Refused;
    load.problem = file.problem;
    load.fault = FaultOf(file.status);
    return false;
  }
  bytes = std::move(file.bytes);
  return true;
}

// The archive result is kept in the load even when it is refused, together with its problem and
// fault.
void FromArchive(ArchiveLoad& load, ArchiveReadResult archive) {
  load.status = archive.ok() ? LoadStatus::Ok : LoadStatus::Refused;
  load.problem = archive.problem;
  load.fault = archive.fault;
  load.archive = std::move(archive);
}

}  // namespace

ArchiveLoad LoadArchive(const std::string& path, const ArchiveLayout& layout,
                        const EntryProgress& onEntry) {
  ArchiveLoad load;
  Bytes bytes;
  if (ReadOrReport(path, load, bytes)) FromArchive(load, ReadImageArchive(bytes, layout, onEntry));
  return load;
}

// The order is: images first, then reading the sheet, then its blocking play problems. Only the
// first blocking problem is reported, and a refusal clears the images so the caller gets nothing
// usable.
CharacterLoad ParseCharacter(ByteView file, const EntryProgress& onEntry, Pixels pixels) {
  CharacterLoad load;
  ArchiveLayout layout = ArchiveLayout::Character();
  layout.pixels = pixels;
  FromArchive(load, ReadImageArchive(file, layout, onEntry));
  if (!load.ok()) return load;
  // The sheet's place among the file's regions was checked with the images.
  Result<CharacterSheet> sheet = ReadCharacterSheet(file);
  // `why` starts as the text of a failed read, with fault Sheet; a blocking play problem replaces
  // both. When `why` stays empty the character is accepted.
  std::string why = sheet.problem;
  Fault fault = Fault::Sheet;
  if (sheet.ok())
    for (const SheetProblem& p : SheetPlayProblems(*sheet))
      if (p.blocking) {
        why = p.text;
        fault = Fault::CharacterValues;
        break;
      }
  if (!why.empty()) {
    load.status = LoadStatus::Refused;
    load.problem = why;
    load.fault = fault;
    load.archive.images.clear();
    return load;
  }
  load.sheet = *std::move(sheet);
  return load;
}

CharacterLoad LoadCharacter(const std::string& path, const EntryProgress& onEntry, Pixels pixels) {
  CharacterLoad load;
  Bytes bytes;
  // The whole load is replaced by the parse result; after a failed file read it keeps the Missing
  // or Refused status that ReadOrReport set.
  if (ReadOrReport(path, load, bytes)) load = ParseCharacter(bytes, onEntry, pixels);
  return load;
}

BoardLoad ParseBoard(ByteView file) {
  BoardLoad load;
  load.board = ReadBoardMap(file);
  // Refused is set first, so every early return refuses; only a board that passes both the read
  // and BoardPlayProblems reaches Ok.
  load.status = LoadStatus::Refused;
  if (!load.board.ok()) {
    load.problem = load.board.problem;
    // Too many squares wins over a value out of range, and anything else is reported as cut short:
    // a count of 150 gives TooManySquares even when a value was also refused.
    load.fault = load.board.squareCount > kMaxSquares ? Fault::TooManySquares
                 : load.board.valueOutOfRange         ? Fault::SquareValue
                                                      : Fault::CutShort;
    return load;
  }
  const auto problems = BoardPlayProblems(load.board.squareCount, load.board.squares);
  if (!problems.empty()) {
    // Only the first reason is shown to the player.
    load.problem = problems.front();
    load.fault = Fault::Unplayable;
    return load;
  }
  load.status = LoadStatus::Ok;
  return load;
}

BoardLoad LoadBoard(const std::string& path) {
  BoardLoad load;
  Bytes bytes;
  if (ReadOrReport(path, load, bytes)) load = ParseBoard(bytes);
  return load;
}

}  // namespace marupeko
