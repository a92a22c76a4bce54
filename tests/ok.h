// SPDX-License-Identifier: GPL-3.0-or-later
// Asserting that a step or a read succeeded, with its problem as the
// message when not:
//   ASSERT_TRUE(Ok(Pack(folder, file)));
//   ASSERT_TRUE(Ok(LoadCharacter(path)));
#pragma once

#include <gtest/gtest.h>

#include "core/data/result.h"

namespace marupeko {

// Anything that answers ok() and problem: a Result, or a reader's own.
template <typename R>
::testing::AssertionResult Ok(const R& result) {
  if (result.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.problem;
}

}  // namespace marupeko
