// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "rado/platform_env.h"
#include "support/portable.h"

namespace {

// Maps a null value from getEnvironment to "(unset)" so that EXPECT_EQ compares plain strings.
std::string valueOf(const char* name) {
  const char* value = platform::getEnvironment(name);
  return value != nullptr ? value : "(unset)";
}

// "NAME=value" sets the variable, a bare name without '=' leaves it as it was, and "NAME=" with an
// empty value removes it.
TEST(PlatformEnvTest, AssignmentSetsEmptyValueRemovesNoEqualsSignChangesNothing) {
  platform::putEnvironment("ZEB_ENV_T=one");
  EXPECT_EQ(valueOf("ZEB_ENV_T"), "one");
  platform::putEnvironment("ZEB_ENV_T");
  EXPECT_EQ(valueOf("ZEB_ENV_T"), "one");
  platform::putEnvironment("ZEB_ENV_T=");
  EXPECT_EQ(valueOf("ZEB_ENV_T"), "(unset)");
}

TEST(PlatformEnvTest, NamesCompareAsOnThePlatform) {
  platform::putEnvironment("ZEB_ENV_CASE=x");
  // Windows compares names without case.
  EXPECT_EQ(valueOf("zeb_env_case"), portable::windows ? "x" : "(unset)");
  // Removes the variable again so that later runs start with it unset.
  platform::putEnvironment("ZEB_ENV_CASE=");
}

}  // namespace
