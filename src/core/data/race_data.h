// SPDX-License-Identifier: GPL-3.0-or-later
// The data set a race is played with, read from one folder: the board, both
// default characters, the tiles, the title picture and whether the footstep
// sounds can be played. Every file is checked whole before anything of it is
// handed out; what could not be used is listed for the player.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/data/bmp.h"
#include "core/data/bytes.h"
#include "core/data/character_file.h"

namespace marupeko {

inline constexpr const char* kBoardFile = "map.ybd";
inline constexpr const char* kTileFile = "haikei.ymd";
inline constexpr std::array<const char*, 2> kCharacterFiles = {"sapolu.ycd", "kirande.ycd"};
inline constexpr std::array<const char*, 2> kSoundFiles = {"effect01.wav", "effect02.wav"};
inline constexpr const char* kTitleFile = "title.bmp";

// A file the game refuses, to be shown with RefusalMessage.
struct RefusedFile {
  std::string file;
  std::string problem;  // in a character maker's words
  Fault fault = Fault::None;
  bool headerRefused = false;  // the archive's check words are wrong
};

struct RaceData {
  std::string folder;
  BoardLoad board;
  std::array<CharacterLoad, 2> characters;
  ArchiveLoad tiles;
  std::array<bool, 2> soundPlayable{};
  // The title picture as the game's own reader decodes it; for a kind of
  // bitmap it leaves to Qt's reader, the file's bytes as well.
  BmpImage title;
  Bytes titleFile;
  std::vector<RefusedFile> refused;  // in the order the files were read
  // The board, character and tile files that are missing or refused: no
  // race can start without them.
  std::vector<std::string> neededForRace;
  // Footstep sounds that are not there: those footsteps are silent.
  std::vector<std::string> silentSounds;
  // Footstep sounds that are there but cannot be played, and the title
  // picture when it is missing or damaged.
  std::vector<std::string> unavailable;

  std::string PathOf(const char* file) const { return folder + "/" + file; }
};

using RefusalReport = std::function<void(const RefusedFile&)>;

// Reads the board, the footsteps' presence, both characters, the tiles and
// the title, in that order. `onEntry` steps once per archive entry;
// `onRefused` hears of each refused file as soon as it is refused.
RaceData LoadRaceData(const std::string& folder, const EntryProgress& onEntry = {},
                      const RefusalReport& onRefused = {});

}  // namespace marupeko
