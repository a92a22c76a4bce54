// SPDX-License-Identifier: GPL-3.0-or-later
// Packs pictures into an image archive that ReadImageArchive turns back into
// the same pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/bytes.h"
#include "core/data/result.h"

namespace marupeko {

struct ArchiveSourceImage {
  std::string name;  // UTF-8
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t kind = 0;              // 0 masked, 1 plain, anything else: an entry without pixels
  std::vector<std::uint32_t> pixels;  // 0x??RRGGBB row-major for kinds 0 and 1; alpha ignored
};

struct ArchiveSource {
  std::string name;  // the header name (a character's display name)
  std::int32_t reserved0 = 0;
  std::int32_t reserved12 = 0;
  std::vector<ArchiveSourceImage> images;
  Bytes sheet;  // a character sheet block, written behind the codes; may be empty
};

// Palette blocks hold at most 28 colours; within a block the most frequent
// colours get the shortest codes.
Result<Bytes> WriteImageArchive(const ArchiveSource& source);

}  // namespace marupeko
