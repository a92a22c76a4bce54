// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the simulator's command lines: the pair run's and the league's
// take their numbers, and the options they share, the same way.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

#include "core/data/result.h"

namespace marupeko {

// `text` is a whole number in `value`'s range, and nothing else.
template <typename T>
bool WholeNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && !text.empty();
}

inline Result<> RacesOption(const std::string& text, int& races) {
  if (!WholeNumber(text, races) || races < 1)
    return Fail("--races takes a whole number from 1, not '" + text + "'");
  return Done{};
}

inline Result<> SeedOption(const std::string& text, std::uint32_t& seed) {
  if (!WholeNumber(text, seed)) return Fail("--seed takes a whole number from 0 to 4294967295");
  return Done{};
}

}  // namespace marupeko
