// SPDX-License-Identifier: GPL-3.0-or-later
// The text sources of the authoring tool, read from their bytes: a
// character's character.json, an unpacked archive's manifest.json and a
// board's board.tsv. Nothing here opens a file or decodes a picture; every
// problem is put as "WHERE: problem".
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/board_map.h"
#include "core/data/bytes.h"
#include "core/data/character_sheet.h"
#include "core/data/result.h"

namespace marupeko::pack {

// A Qt string as the UTF-8 bytes the data library reads and writes.
inline std::string U8(const QString& s) {
  return s.toStdString();
}

// "path: problem", as every message of the tool is put.
inline Failure FailAt(const QString& where, const std::string& problem) {
  return Fail(U8(where) + ": " + problem);
}

// A character's plain folder is described by its character.json: the name,
// the sheet's numbers, its lines, and for the default characters which
// drawing the data maker uses ("art"). Every number is checked whole; the
// sheet's lineCount is the number of lines.
struct CharacterDescription {
  std::string name;
  CharacterSheet sheet;
  std::string art;                 // empty when not given
  std::vector<std::string> notes;  // "where:LINE: what", e.g. an unknown key
};

// Every problem of the file is listed, one a line, each as "where:LINE:
// what" with the line the file has it on ("where:LINE:COLUMN:" for a
// syntax error); one problem fails the read.
Result<CharacterDescription> ParseCharacterJson(ByteView json, const QString& where);

// The keys of character.json, in the order `new` writes them. Keys that
// start with "//" are comments and are not read.
struct CharacterKey {
  const char* key;
  const char* meaning;             // what it changes in a race
  const char* range;               // the values the game plays, in words
  std::int32_t low = 0, high = 0;  // numbers only: the range the game plays
  bool number = false;
};
extern const std::vector<CharacterKey> kCharacterKeys;

// A text field of the given byte width as the game stores it (code page
// 932, NUL-terminated): what is wrong with `utf8` for it, named by `what`
// and counted in characters with the byte limit beside; empty when it fits.
std::string TextFieldProblem(const std::string& utf8, std::size_t fieldWidth,
                             const std::string& what);

// The candidate `name` is most likely a slip for: same letters in another
// case, or at most two letters wrong (one for short names); empty when
// none is that close.
std::string NearestName(const std::string& name, const std::vector<std::string>& candidates);

// One entry of a manifest's image table. Kinds 0 and 1 name a picture in the
// folder; other kinds give their size in the manifest and hold no pixels.
struct ManifestImage {
  std::string name;
  std::int32_t kind = 0;
  QString file;  // for kinds 0 and 1: a plain file name inside the folder
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct Manifest {
  QString format;  // "ycd" or "ymd" as unpack wrote it; may be empty
  std::string name;
  std::vector<ManifestImage> images;  // at most kMaxImages
  std::optional<CharacterSheet> sheet;
};

// `character`: the sheet is required and read.
Result<Manifest> ParseManifest(ByteView json, const QString& where, bool character);

// The board.tsv text as a board file: kind name, value and text, one square
// a line, tab-separated, with \t, \n, \r and \\ inside the texts.
Result<Bytes> BoardFromTsv(ByteView tsv, const QString& where);

// A board's squares as board.tsv text.
QString SquaresToTsv(const std::vector<Square>& squares);

// Largest text source read.
inline constexpr std::size_t kMaxJsonBytes = 1 << 20;  // far more than 150 images need
inline constexpr std::size_t kMaxTsvBytes = 4 << 20;

}  // namespace marupeko::pack
