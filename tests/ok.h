// Asserting that a step succeeded, with its problem as the message when not:
//   ASSERT_TRUE(Ok(Pack(folder, file)));
#pragma once

#include <gtest/gtest.h>

#include "data/result.h"

namespace marupeko {

template <typename T>
::testing::AssertionResult Ok(const Result<T>& result) {
  if (result.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.problem;
}

}  // namespace marupeko
