// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the game's data files from disk, with every check done before the
// caller adds anything to its state.
#pragma once

#include <functional>
#include <string>

#include "core/data/board_map.h"
#include "core/data/character_sheet.h"
#include "core/data/image_archive.h"

namespace marupeko {

enum class LoadStatus {
  Ok,
  Missing,  // there is no such file
  Refused,  // cannot be used: shown to the player with RefusalMessage and `fault`
};

struct ArchiveLoad {
  LoadStatus status = LoadStatus::Missing;
  std::string problem;        // in a character maker's words
  Fault fault = Fault::None;  // as the player is told
  ArchiveReadResult archive;  // its header is valid whenever the file could be read
  bool ok() const { return status == LoadStatus::Ok; }
};

// A tile archive (haikei.ymd) or any archive read with `layout`.
ArchiveLoad LoadArchive(const std::string& path, const ArchiveLayout& layout,
                        const EntryProgress& onEntry = {});

struct CharacterLoad : ArchiveLoad {
  CharacterSheet sheet;
};

// A character file: images, name and sheet, all or nothing.
CharacterLoad LoadCharacter(const std::string& path, const EntryProgress& onEntry = {},
                            Pixels pixels = Pixels::Kept);
CharacterLoad ParseCharacter(ByteView file, const EntryProgress& onEntry = {},
                             Pixels pixels = Pixels::Kept);

struct BoardLoad {
  LoadStatus status = LoadStatus::Missing;
  std::string problem;
  Fault fault = Fault::None;
  BoardReadResult board;
  bool ok() const { return status == LoadStatus::Ok; }
};

// The board map, refused when a race could not be played on it.
BoardLoad LoadBoard(const std::string& path);
BoardLoad ParseBoard(ByteView file);

}  // namespace marupeko
