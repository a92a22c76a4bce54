#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "data/bytes.h"

namespace marupeko {

// No data file of the game comes near this; a larger file is refused rather
// than read, so a hostile file cannot make the game allocate without bound.
inline constexpr std::size_t kMaxDataFileBytes = 64u * 1024 * 1024;

enum class FileReadStatus { Ok, CannotOpen, TooLarge };

struct FileReadResult {
  FileReadStatus status = FileReadStatus::CannotOpen;
  Bytes bytes;
};

FileReadResult ReadWholeFile(const std::string& path, std::size_t maxBytes = kMaxDataFileBytes);

bool WriteWholeFile(const std::string& path, ByteView bytes, std::string* error);

}  // namespace marupeko
