// SPDX-License-Identifier: GPL-3.0-or-later
// Character files made by the project's own writer for tests: each image one
// colour of its own, in any order the test asks for, so that a test can tell
// which image shows in which role.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/archive_writer.h"
#include "core/data/character_sheet.h"
#include "core/data/roles.h"
#include "ok.h"

namespace marupeko {

// The ten sprite names then the five expressions, as the default characters
// keep them.
inline std::vector<std::string> StandardImageOrder() {
  std::vector<std::string> names(kSpriteNames.begin(), kSpriteNames.end());
  names.insert(names.end(), kExpressionNames.begin(), kExpressionNames.end());
  return names;
}

// The same images, expressions first and each kind backwards.
inline std::vector<std::string> ReversedImageOrder() {
  std::vector<std::string> names(kExpressionNames.rbegin(), kExpressionNames.rend());
  names.insert(names.end(), kSpriteNames.rbegin(), kSpriteNames.rend());
  return names;
}

// 0xRRGGBB, never white (white is transparent in a sprite).
inline std::uint32_t ColourOf(const std::string& imageName) {
  const auto standard = StandardImageOrder();
  const auto at = std::find(standard.begin(), standard.end(), imageName) - standard.begin();
  return 0x3050A0u + std::uint32_t(at) * 0x0B0703u;
}

inline bool IsExpression(const std::string& imageName) {
  return std::find(kExpressionNames.begin(), kExpressionNames.end(), imageName) !=
         kExpressionNames.end();
}

inline CharacterSheet FixtureSheet(std::vector<std::string> lines) {
  CharacterSheet sheet;
  sheet.stamina = 33;
  sheet.stepSound = 1;
  sheet.arrowRow = 1;
  sheet.spinInterval = 25;
  sheet.spinStep = 6;
  sheet.lines = std::move(lines);
  return sheet;
}

inline Bytes WriteCharacter(const std::string& name, const std::vector<std::string>& order,
                            const CharacterSheet& sheet) {
  ArchiveSource src;
  src.name = name;
  for (const std::string& n : order) {
    const bool portrait = IsExpression(n);
    const int w = portrait ? 100 : 50, h = portrait ? 135 : 60;
    src.images.push_back(
        {n, w, h, portrait ? 1 : 0, std::vector<std::uint32_t>(std::size_t(w * h), ColourOf(n))});
  }
  const Result<Bytes> encoded = EncodeCharacterSheet(sheet);
  EXPECT_TRUE(Ok(encoded));
  src.sheet = *encoded;
  const Result<Bytes> written = WriteImageArchive(src);
  EXPECT_TRUE(Ok(written));
  return *written;
}

// Every sprite role and expression with the name of the image it must show.
inline const std::vector<std::pair<int, std::string>>& RoleImageNames() {
  static const std::vector<std::pair<int, std::string>> roles = {
      {1, "wait01"},   {2, "wait02"},       {3, "walk02"},  {4, "walk02"},   {6, "walk01"},
      {7, "walk02"},   {8, "walk03"},       {9, "walk02"},  {11, "run01"},   {12, "run02"},
      {13, "run03"},   {14, "run02"},       {16, "back01"}, {17, "back02"},  {19, "gladness"},
      {20, "sadness"}, {21, "regrettable"}, {22, "cry"},    {23, "ordinary"}};
  return roles;
}

}  // namespace marupeko
