// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/data/bytes.h"
#include "core/data/result.h"

namespace marupeko {

// No data file of the game comes near this; a larger file is refused rather
// than read, so a hostile file cannot make the game allocate without bound.
inline constexpr std::size_t kMaxDataFileBytes = 64u * 1024 * 1024;

enum class FileReadStatus {
  Ok,
  Missing,     // nothing of that name
  NotAFile,    // a folder, a named pipe, a device: never opened for reading
  Unreadable,  // there, but it cannot be read (no permission, an I/O error)
  TooLarge,    // over the limit given
};

struct FileReadResult {
  FileReadStatus status = FileReadStatus::Missing;
  std::string problem;  // for a character maker ("not a regular file ..."); empty when Ok
  int error = 0;        // the system's error number, when opening failed
  Bytes bytes;
  bool ok() const { return status == FileReadStatus::Ok; }
};

// Reads a regular file whole. Nothing that is not a regular file is read: a
// named pipe or a device under a data file's name would block or never end.
FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);

// `path` as a message line may show it: a control character (a newline, an
// escape) and each byte that is not UTF-8 becomes \xNN, a backslash \\, so
// a hostile file name can neither break a line nor spoil a terminal.
std::string PrintablePath(std::string_view path);

// Writes a file whole, replacing it only once every byte is on disk: a
// failure leaves the file as it was, and a process killed while writing
// leaves nothing behind. A link stays a link to the file it names, a file
// replaced keeps its permissions, a read-only file is refused, and a device
// or a named pipe is written to.
Result<> WriteWholeFile(const std::string& path, ByteView bytes);

// The same for a file written piece by piece: `path` is replaced when Commit
// succeeds, and only then. The first failure is kept and returned by every
// later call; a writer destroyed uncommitted leaves the file as it was.
class WholeFileWriter {
 public:
  explicit WholeFileWriter(const std::string& path);
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  Result<> Append(ByteView bytes);
  Result<> Commit();

 private:
  Result<> Failure() const;

  std::string path_;    // as given, for messages
  std::string target_;  // the file a link names
  std::string folder_;
  std::string part_;  // the new file's private name, once it has one
  int fd_ = -1;
  int error_ = 0;
  bool device_ = false;
  bool done_ = false;
};

// ".marupeko-PID-N.SUFFIX": a name of this process's own for something it
// makes beside a file or folder and renames into place when complete.
std::string PrivateName(const std::string& suffix);

// Removes from `folder` what processes that no longer run left under their
// private names (".part" files, ".unpack" folders), when killed midway.
void RemoveLeftoversOfEndedProcesses(const std::string& folder);

}  // namespace marupeko
