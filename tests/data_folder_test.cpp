// SPDX-License-Identifier: GPL-3.0-or-later
// Which folder the data set is read from: the working folder whenever it
// holds any file of the set, the install beside the program only when it
// holds none.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/data/race_data.h"

namespace marupeko {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderTest, TheWorkingFolderWithAnyDataFileElseTheInstalledSet) {
  char name[] = "/tmp/marupeko-data-folder-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const fs::path root = name;
  const fs::path games = root / "prefix/games", installed = root / "prefix/share/marupeko";
  const fs::path bare = root / "bare/bin";  // a program with no install beside it
  fs::create_directories(games);
  fs::create_directories(installed);
  fs::create_directories(bare);

  struct Case {
    std::vector<std::string> working;  // files in the working folder
    fs::path program;
    bool installedRead;
  };
  const std::vector<Case> cases = {
      {{}, games, true},
      {{"notes.txt", "sapolu.ycd.bak", "MAP.YBD"}, games, true},  // none is a data file
      {{"title.bmp"}, games, false},
      {{"effect02.wav"}, games, false},
      {{"kirande.ycd", "map.ybd"}, games, false},
      {{}, bare, false},  // nothing installed: the files are missed where the game started
      {{}, fs::path(), false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const fs::path working = root / ("work" + std::to_string(i));
    fs::create_directories(working);
    for (const std::string& file : cases[i].working) std::ofstream(working / file) << "x";
    const std::string read = DataFolder(working.string(), cases[i].program.string());
    EXPECT_EQ(read, cases[i].installedRead ? installed.string() : working.string());
  }
  // Anything by a data file's name counts, a folder too: the set is read there.
  fs::create_directory(root / "work-dir");
  fs::create_directory(root / "work-dir/map.ybd");
  EXPECT_EQ(DataFolder((root / "work-dir").string(), games.string()), (root / "work-dir").string());
  fs::remove_all(root);
}

}  // namespace
}  // namespace marupeko
