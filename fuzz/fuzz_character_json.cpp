// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "sources.h"

// A character's character.json, as the authoring tool and the data maker read it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto character =
      marupeko::pack::ParseCharacterJson(marupeko::ByteView(data, size), "character.json");
  if (character.ok() && character->sheet.lineCount != std::int32_t(character->sheet.lines.size()))
    __builtin_trap();
  return 0;
}
