// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a data file whole: the new bytes or the old file, never a part.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/data/file_io.h"
#include "ok.h"

namespace marupeko {
namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/marupeko-file-io-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    for (const std::string& f : Entries()) {
      const std::string path = dir_ + "/" + f;
      if (rmdir(path.c_str()) != 0) unlink(path.c_str());
    }
    rmdir(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
      while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  std::string dir_;
};

TEST_F(FileIoTest, AWriteReplacesTheFileWholeWithTheUsualPermissions) {
  const mode_t mask = umask(022);
  ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), Bytes{1, 2, 3})));
  ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), Bytes{9, 8})));
  umask(mask);
  const FileReadResult read = ReadWholeFile(Path("map.ybd"));
  ASSERT_EQ(read.status, FileReadStatus::Ok);
  EXPECT_EQ(read.bytes, (Bytes{9, 8}));
  struct stat st {};
  ASSERT_EQ(stat(Path("map.ybd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"map.ybd"});  // nothing left beside it
}

TEST_F(FileIoTest, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
  ASSERT_TRUE(Ok(WriteWholeFile(Path("private.ycd"), Bytes{1})));
  ASSERT_EQ(chmod(Path("private.ycd").c_str(), 0600), 0);
  ASSERT_EQ(symlink("private.ycd", Path("link.ycd").c_str()), 0);
  ASSERT_TRUE(Ok(WriteWholeFile(Path("link.ycd"), Bytes{7, 7})));
  struct stat st {};
  ASSERT_EQ(lstat(Path("link.ycd").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("private.ycd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadWholeFile(Path("private.ycd")).bytes, (Bytes{7, 7}));
  EXPECT_EQ(Entries().size(), 2u);
}

// A device or a named pipe cannot be replaced: what is written goes into it.
TEST_F(FileIoTest, ANamedPipeIsWrittenToNotReplaced) {
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const int reader = open(Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(Ok(WriteWholeFile(Path("pipe"), Bytes{4, 5, 6})));
  std::uint8_t got[8] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 3);
  close(reader);
  EXPECT_EQ(got[2], 6);
  struct stat st {};
  ASSERT_EQ(lstat(Path("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(FileIoTest, AFailedWriteNamesThePathAndLeavesWhatWasThere) {
  // Into a folder that is not there.
  Result<> written = WriteWholeFile(Path("nowhere/map.ybd"), Bytes{1});
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(written.problem, Path("nowhere/map.ybd") + ": No such file or directory");
  // Over a folder: the folder stays, and no part of the file is left.
  ASSERT_EQ(mkdir(Path("sapolu.ycd").c_str(), 0700), 0);
  written = WriteWholeFile(Path("sapolu.ycd"), Bytes{1, 2});
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(written.problem.rfind(Path("sapolu.ycd") + ": ", 0), 0u) << written.problem;
  EXPECT_EQ(ReadWholeFile(Path("sapolu.ycd")).status, FileReadStatus::NotAFile);
  EXPECT_EQ(Entries(), std::vector<std::string>{"sapolu.ycd"});
}

// Killed at whatever moment of a write, a writer leaves the file whole, old
// or new, and nothing beside it: the file being written has no name until
// it is complete, and the next write into the folder clears a name given
// but not yet renamed.
TEST_F(FileIoTest, AWriterKilledMidwayLeavesNothingBehind) {
  const Bytes big(8 << 20, 0x5A);
  ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), Bytes{1})));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    for (;;) (void)WriteWholeFile(Path("map.ybd"), big);
  // Once the child has replaced the file it is writing it again.
  for (int i = 0; i < 2000 && ReadWholeFile(Path("map.ybd")).bytes.size() != big.size(); ++i)
    usleep(10'000);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const Bytes after = ReadWholeFile(Path("map.ybd")).bytes;
  EXPECT_EQ(after, big);
  ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), Bytes{2})));
  EXPECT_EQ(Entries(), std::vector<std::string>{"map.ybd"});
}

TEST_F(FileIoTest, WhatEndedProcessesLeftIsRemovedAndNothingElse) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string dead = ".marupeko-" + std::to_string(ended);
  const std::string alive = ".marupeko-" + std::to_string(getpid()) + "-7.part";
  for (const std::string& name : {dead + "-3.part", alive, std::string(".marupeko-x-1.part"),
                                  std::string("notes.part"), dead + "-3.partial"})
    ASSERT_TRUE(Ok(WriteWholeFile(Path(name), Bytes{1})));
  ASSERT_EQ(mkdir(Path(dead + "-4.unpack").c_str(), 0700), 0);
  ASSERT_TRUE(Ok(WriteWholeFile(Path(dead + "-4.unpack/000-wait01.png"), Bytes{1})));

  ASSERT_TRUE(Ok(WriteWholeFile(Path("map.ybd"), Bytes{2})));
  std::vector<std::string> left = Entries(), kept = {".marupeko-x-1.part", alive,
                                                     dead + "-3.partial", "map.ybd", "notes.part"};
  std::sort(left.begin(), left.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept);
}

TEST_F(FileIoTest, AFileWrittenInPiecesReplacesTheOldOnlyWhenCommitted) {
  ASSERT_TRUE(Ok(WriteWholeFile(Path("t.jsonl"), Bytes{'o', 'l', 'd'})));
  {
    WholeFileWriter given_up(Path("t.jsonl"));
    ASSERT_TRUE(Ok(given_up.Append(Bytes{'n', 'e'})));
  }
  EXPECT_EQ(ReadWholeFile(Path("t.jsonl")).bytes, (Bytes{'o', 'l', 'd'}));
  WholeFileWriter kept(Path("t.jsonl"));
  ASSERT_TRUE(Ok(kept.Append(Bytes{'n', 'e'})));
  ASSERT_TRUE(Ok(kept.Append(Bytes{'w'})));
  EXPECT_EQ(ReadWholeFile(Path("t.jsonl")).bytes, (Bytes{'o', 'l', 'd'}));
  ASSERT_TRUE(Ok(kept.Commit()));
  EXPECT_EQ(ReadWholeFile(Path("t.jsonl")).bytes, (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"t.jsonl"});
}

// A hostile file name can neither break a message's line nor spoil a
// terminal; UTF-8 shows as it is.
TEST(PrintablePath, ControlCharactersAndBytesThatAreNotUtf8ShowAsHex) {
  const struct {
    std::string path, shown;
  } cases[] = {
      {"/tmp/サポル.mprp", "/tmp/サポル.mprp"},
      {"a\nb\tc\x1b[2J", "a\\x0Ab\\x09c\\x1B[2J"},
      {"back\\slash", "back\\\\slash"},
      {"bad\xff\xc3(", "bad\\xFF\\xC3("},
      {"cut\xe3\x81", "cut\\xE3\\x81"},
      {"c1\xc2\x85", "c1\\xC2\\x85"},
      {"surrogate\xed\xa0\x80", "surrogate\\xED\\xA0\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintablePath(c.path), c.shown) << c.shown;
}

// A link that names itself is said to be one, not a permission problem.
TEST_F(FileIoTest, ALinkLoopIsNamedAsSuch) {
  ASSERT_EQ(symlink("loop.ycd", Path("loop.ycd").c_str()), 0);
  const FileReadResult read = ReadWholeFile(Path("loop.ycd"));
  EXPECT_EQ(read.status, FileReadStatus::Unreadable);
  EXPECT_EQ(read.problem, "cannot be read (Too many levels of symbolic links)");
}

}  // namespace
}  // namespace marupeko
