// SPDX-License-Identifier: GPL-3.0-or-later
// The authoring tool's operations: unpack a data file into PNG pictures and
// text, pack such a folder (or a plain character folder) back, and check
// files the way the game reads them.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/character_sheet.h"
#include "core/data/result.h"
#include "sources.h"

namespace marupeko::pack {

enum class FileType { Character, Tiles, Board, Unknown };

FileType TypeOfPath(const QString& path);  // by extension: .ycd, .ymd, .ybd

Result<> Unpack(const QString& file, const QString& dir);

// A data file built from a folder, with remarks about its sources (for check).
struct Built {
  Bytes bytes;
  std::vector<std::string> notes;
  // A partial build only: what the game would refuse in the sources, one a
  // line; the pictures of `refused` roles are grey placeholders, and the
  // sheet is empty when it did not read.
  std::vector<std::string> problems;
  std::vector<std::string> refused;
  bool sheetRead = true;
};

// Builds the bytes of a data file of `type` from a folder. Every problem
// of its pictures is listed; `partial` (for the preview) builds what can be
// built around them instead of failing.
Result<Built> BuildFromFolder(const QString& dir, FileType type, bool partial = false);

// `marupeko-pack new`: a character folder to start from, which packs and
// checks with nothing to report: character.json with every key explained,
// and every role's picture at its size, transparent, with a faint outline
// and the role's name. `name` empty: the folder's name. DIR must not exist
// or be empty.
Result<> NewCharacter(const QString& dir, const QString& name);

// A character's character.json, read from its file (see sources.h).
Result<CharacterDescription> ReadCharacterJson(const QString& path);

struct CheckReport {
  int errors = 0;
  std::vector<std::string> lines;  // "FILE: where: what"; notes say "note:"
};

// The file type a source folder packs into, by what it holds; Unknown when
// it is not a source folder.
FileType SourceFolderType(const QString& dir);
inline constexpr const char* kNotASourceFolder =
    "not a source folder: it holds no manifest.json, character.json, board.tsv or tile "
    "pictures (modoru.png ...)";

// Checks the bytes of a data file of `type` (with the remarks made while
// building it), its lines labelled with `label`.
CheckReport CheckBuilt(const QString& label, const Built& built, FileType type);

// Builds `file` from `dir`, checks it as Check checks the folder and writes
// it only when nothing in it would make the game refuse it: otherwise
// nothing is written and an existing file stays as it was. `report`, when
// given, gets every line of the check, notes included; without it the
// problem lists the lines that stopped the write.
Result<> Pack(const QString& dir, const QString& file, CheckReport* report = nullptr);

// Checks a data file, or a source folder for the file type named by `as`
// (Unknown: guessed from the folder's contents).
CheckReport Check(const QString& path, FileType as = FileType::Unknown);

// The largest contact sheet drawn, in pixels (64 MB of picture; a
// character of 150 portraits needs a hundredth of it).
inline constexpr std::int64_t kMaxSheetPixels = 16ll * 1024 * 1024;

// Every image of an archive on one picture with its name under it; sprites on
// a checkerboard so that their transparent white shows. A sheet larger than
// kMaxSheetPixels is refused with its size.
Result<> ContactSheet(const QString& file, const QString& png);

// Safe file-name part for an image name taken from a file.
QString SafeFilePart(const QString& name);

}  // namespace marupeko::pack
