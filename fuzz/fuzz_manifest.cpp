// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/image_archive.h"
#include "sources.h"

// An unpacked archive's manifest.json, for a character (with its sheet) and for tiles.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each input is parsed twice, once as a character's manifest and once as a tiles manifest.
  const marupeko::ByteView json(data, size);
  for (bool character : {true, false}) {
    const auto manifest = marupeko::pack::ParseManifest(json, "manifest.json", character);
    if (!manifest.ok()) continue;
    // A parsed manifest holds at most kMaxImages images, and has a sheet exactly when it was read
    // as a character's.
    if (manifest->images.size() > std::size_t(marupeko::kMaxImages) ||
        manifest->sheet.has_value() != character)
      __builtin_trap();
    // A masked or plain image must name a file directly in the unpacked folder.
    for (const auto& img : manifest->images)
      if ((img.kind == marupeko::kMaskedImage || img.kind == marupeko::kPlainImage) &&
          (img.file.isEmpty() || img.file.contains('/') || img.file == ".."))
        __builtin_trap();
  }
  return 0;
}
