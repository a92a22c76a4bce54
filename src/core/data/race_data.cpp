// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/race_data.h"

#include <filesystem>
#include <system_error>

#include "core/data/file_io.h"
#include "core/data/wav.h"

namespace marupeko {
namespace {

// Stores the refusal first and hands the listener the stored entry, so the callback sees exactly
// what the list keeps; the reference it gets lasts only until the next push.
void NoteRefused(RaceData& data, const RefusalReport& onRefused, RefusedFile refused) {
  data.refused.push_back(std::move(refused));
  if (onRefused) onRefused(data.refused.back());
}

template <typename Load>
void NoteUnusable(RaceData& data, const RefusalReport& onRefused, const char* file,
                  const Load& load, bool headerRefused) {
  // A refused load is both reported and listed as needed. A load that is not ok for another
  // reason, such as a missing file, is only listed as needed for the race.
  if (load.status == LoadStatus::Refused)
    NoteRefused(data, onRefused, {file, load.problem, load.fault, headerRefused});
  if (!load.ok()) data.neededForRace.push_back(file);
}

void NoteUnusable(RaceData& data, const RefusalReport& onRefused, const char* file,
                  const ArchiveLoad& load) {
  // A character load also reaches this overload, since it is the only one taking four arguments; a
  // failed archive check word marks the refusal as header-refused.
  NoteUnusable(data, onRefused, file, load, load.archive.status == ArchiveStatus::HeaderRefused);
}

}  // namespace

std::string DataFolder(const std::string& workingFolder, const std::string& programFolder) {
  namespace fs = std::filesystem;
  // With the error_code overloads, a folder that cannot be examined never throws; such a check
  // counts as not found.
  std::error_code ignored;
  // One file of the set in the working folder pins the data there, even when the rest are missing.
  for (const char* file : kDataSetFiles)
    if (fs::exists(fs::path(workingFolder) / file, ignored)) return workingFolder;
  if (programFolder.empty()) return workingFolder;
  const fs::path installed =
      (fs::path(programFolder) / kInstalledDataFromProgram).lexically_normal();
  return fs::is_directory(installed, ignored) ? installed.string() : workingFolder;
}

RaceData LoadRaceData(const std::string& folder, const EntryProgress& onEntry,
                      const RefusalReport& onRefused, Pixels pixels) {
  RaceData data;
  data.folder = folder;

  data.board = LoadBoard(data.PathOf(kBoardFile));
  NoteUnusable(data, onRefused, kBoardFile, data.board, false);

  for (std::size_t i = 0; i < kSoundFiles.size(); ++i) {
    const WavFileStatus sound = CheckWavFile(data.PathOf(kSoundFiles[i]));
    // A missing sound makes its footsteps silent and an unplayable one is listed as unavailable;
    // neither is listed as needed for the race.
    data.soundPlayable[i] = sound == WavFileStatus::Playable;
    if (sound == WavFileStatus::Missing) data.silentSounds.push_back(kSoundFiles[i]);
    if (sound == WavFileStatus::Unplayable) data.unavailable.push_back(kSoundFiles[i]);
  }

  for (std::size_t i = 0; i < kCharacterFiles.size(); ++i) {
    data.characters[i] = LoadCharacter(data.PathOf(kCharacterFiles[i]), onEntry, pixels);
    NoteUnusable(data, onRefused, kCharacterFiles[i], data.characters[i]);
  }

  ArchiveLayout tiles = ArchiveLayout::Tiles();
  tiles.pixels = pixels;
  data.tiles = LoadArchive(data.PathOf(kTileFile), tiles, onEntry);
  NoteUnusable(data, onRefused, kTileFile, data.tiles);

  // With Checked pixels the title is never read, so no title fields are filled.
  if (pixels == Pixels::Checked) return data;
  FileReadResult title = ReadWholeFile(data.PathOf(kTitleFile));
  if (title.ok()) {
    data.title = ReadBmp(title.bytes);
    // For a bitmap kind the game's own reader leaves undecoded, the raw bytes are kept for another
    // reader. Only a Malformed result lists the title as unavailable.
    if (data.title.status == BmpStatus::Unsupported) data.titleFile = std::move(title.bytes);
  }
  if (data.title.status == BmpStatus::Malformed) data.unavailable.push_back(kTitleFile);
  return data;
}

}  // namespace marupeko
