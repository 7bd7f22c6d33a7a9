/*
 * Checks that values set at run time replace the built-in ones until reset() brings those back.
 */
#include "io/BuildSettings.h"

#include <gtest/gtest.h>

namespace ebrin {
namespace {

TEST(BuildSettings, BuiltInValuesWithRunTimeOverrides) {
  BuildSettings::reset();
  EXPECT_EQ(BuildSettings::projectId(), EBRIN_BUILD_PROJECT_ID);
  EXPECT_EQ(BuildSettings::senderId(), EBRIN_BUILD_SENDER_ID);

  // Both trailing slashes are cut from the stored base URL.
  BuildSettings::setApiBaseUrl("http://127.0.0.1:4321//");
  EXPECT_EQ(BuildSettings::apiBaseUrl(), "http://127.0.0.1:4321");
  BuildSettings::setProjectId("7");
  EXPECT_EQ(BuildSettings::projectId(), "7");

  BuildSettings::reset();
  EXPECT_EQ(BuildSettings::projectId(), "36");
}

}  // namespace
}  // namespace ebrin
