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
// Every file of the data set, as a working folder may hold it.
inline constexpr std::array<const char*, 7> kDataSetFiles = {
    kBoardFile, kTileFile,      kCharacterFiles[0], kCharacterFiles[1],
    kTitleFile, kSoundFiles[0], kSoundFiles[1]};
// Where an install puts the data set, from the folder of the program that
// reads it (games/ or bin/ under the same prefix).
inline constexpr const char* kInstalledDataFromProgram = "../share/marupeko";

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

// The folder the data set is read from. The working folder whenever it
// holds any file of the set: each file is then read there or missed there.
// A working folder that holds none of them (a program typed in a terminal
// anywhere) gives the installed set beside the program, when there is one:
// found from the program's own folder, never from a prefix built in, so a
// build tree never reads another install.
std::string DataFolder(const std::string& workingFolder, const std::string& programFolder);

// Reads the board, the footsteps' presence, both characters, the tiles and
// the title, in that order. `onEntry` steps once per archive entry;
// `onRefused` hears of each refused file as soon as it is refused. With
// Pixels::Checked the archives keep no pixel and the title is not read: for
// a program that shows no picture.
RaceData LoadRaceData(const std::string& folder, const EntryProgress& onEntry = {},
                      const RefusalReport& onRefused = {}, Pixels pixels = Pixels::Kept);

}  // namespace marupeko
