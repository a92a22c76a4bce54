// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/image_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const marupeko::ByteView file(data, size);
  // Each input is read under all three layouts. An image from a successful read must have no
  // pixels or exactly width times height of them, multiplied in size_t; otherwise the fuzzer
  // traps.
  for (const auto& layout : {marupeko::ArchiveLayout::Character(), marupeko::ArchiveLayout::Tiles(),
                             marupeko::ArchiveLayout::AnySize()}) {
    const auto r = marupeko::ReadImageArchive(file, layout);
    if (r.ok())
      for (const auto& img : r.images)
        if (!img.pixels.empty() &&
            img.pixels.size() != std::size_t(img.width) * std::size_t(img.height))
          __builtin_trap();
  }
  return 0;
}
