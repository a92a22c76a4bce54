#include <gtest/gtest.h>

#include <string>

#include "platform/instance_lock.h"

namespace marupeko {
namespace {

TEST(InstanceLock, OnlyOneHolderAndTheMarkGoesWithIt) {
  const std::string name = "marupeko-test-" + std::to_string(::getpid());
  {
    InstanceLock first(name);
    ASSERT_TRUE(first.Held());
    InstanceLock second(name);
    EXPECT_FALSE(second.Held());
    EXPECT_FALSE(second.Unavailable());
  }
  InstanceLock again(name);
  EXPECT_TRUE(again.Held());
  std::remove(InstanceLock::PathFor(name).c_str());
}

}  // namespace
}  // namespace marupeko
