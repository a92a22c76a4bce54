// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <cstdint>

#include "core/data/character_file.h"
#include "core/data/roles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto load = marupeko::ParseCharacter(marupeko::ByteView(data, size));
  if (!load.ok()) return 0;
  // A parsed character may hold no more speech lines than kSpeechSlots.
  if (load.sheet.lines.size() > std::size_t(marupeko::kSpeechSlots)) __builtin_trap();
  std::vector<std::string> names;
  // The image names go to SpriteRoleTable with their own count. Its result is discarded, so only a
  // crash there counts.
  for (const auto& img : load.archive.images) names.push_back(img.name);
  (void)marupeko::SpriteRoleTable(names, int(names.size()));
  return 0;
}
