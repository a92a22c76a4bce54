/*
 * Loads a character archive or a board map either from a path or from bytes already in memory, and
 * turns each into a load record with a status and a problem text. ReadOrReport reads the file
 * first and records a failure to read it. The parsers then decide whether the content can be
 * accepted. A character must pass both the image archive reader and its sheet checks. A board must
 * read cleanly and pass its play checks.
 */
#include "data/character_file.h"

#include "data/file_io.h"

namespace marupeko {
namespace {

// Sets load.status on failure and returns false; in every other case it moves the file's bytes
// into bytes and leaves load untouched.
template <typename Load>
bool ReadOrReport(const std::string& path, Load& load, Bytes& bytes) {
  FileReadResult file = ReadWholeFile(path);
  if (file.status == FileReadStatus::CannotOpen) {
    load.status = LoadStatus::Missing;
    return false;
  }
  if (file.status == FileReadStatus::TooLarge) {
    load.status = LoadStatus::Refused;
    load.problem = "the file is larger than any data file of the game can be";
    return false;
  }
  bytes = std::move(file.bytes);
  return true;
}

void FromArchive(ArchiveLoad& load, ArchiveReadResult archive) {
  // The archive's problem text is copied even when the archive reads cleanly.
  load.status = archive.ok() ? LoadStatus::Ok : LoadStatus::Refused;
  load.problem = archive.problem;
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

CharacterLoad ParseCharacter(ByteView file, const EntryProgress& onEntry) {
  CharacterLoad load;
  FromArchive(load, ReadImageArchive(file, ArchiveLayout::Character(), onEntry));
  // The sheet is read only after the image archive is accepted.
  if (!load.ok()) return load;
  SheetReadResult sheet = ReadCharacterSheet(file);
  std::string why = sheet.problem;
  // The first blocking play problem is checked only when the sheet itself read cleanly; any
  // problem found refuses the character.
  if (sheet.ok)
    for (const SheetProblem& p : SheetPlayProblems(sheet.sheet))
      if (p.blocking) {
        why = p.text;
        break;
      }
  if (!why.empty()) {
    load.status = LoadStatus::Refused;
    load.problem = why;
    // A refused character keeps no images.
    load.archive.images.clear();
    return load;
  }
  load.sheet = std::move(sheet.sheet);
  return load;
}

CharacterLoad LoadCharacter(const std::string& path, const EntryProgress& onEntry) {
  CharacterLoad load;
  Bytes bytes;
  if (ReadOrReport(path, load, bytes)) load = ParseCharacter(bytes, onEntry);
  return load;
}

BoardLoad ParseBoard(ByteView file) {
  BoardLoad load;
  load.board = ReadBoardMap(file);
  // Refused is the default, so each early return below reports refusal, and only the first play
  // problem is named.
  load.status = LoadStatus::Refused;
  if (!load.board.ok()) {
    load.problem = load.board.problem;
    return load;
  }
  const auto problems = BoardPlayProblems(load.board.squareCount, load.board.squares);
  if (!problems.empty()) {
    load.problem = problems.front();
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
