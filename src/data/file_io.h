// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "data/bytes.h"
#include "data/result.h"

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
  Bytes bytes;
  bool ok() const { return status == FileReadStatus::Ok; }
};

// Reads a regular file whole. Nothing that is not a regular file is read: a
// named pipe or a device under a data file's name would block or never end.
FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);


// Writes a file whole, replacing it only once every byte is on disk: a
// failure leaves the file as it was.
Result<> WriteWholeFile(const std::string& path, ByteView bytes);

}  // namespace marupeko
