#include "platform/android/StartupJni.h"

#include <gtest/gtest.h>

#include "io/Zeredizor.h"
#include "support/JavaVm.h"

namespace ebrin {
namespace {

using StartupJniTest = testing::JavaVmTest;

TEST_F(StartupJniTest, TheHookIsToldTheProject) {
  onStartupJNI("project 日本 🎌");
  ASSERT_EQ(vm->count("Entrypoint.onStartup"), 1);
  EXPECT_EQ(vm->text("Entrypoint.onStartup", 0, 0), "project 日本 🎌");

  // As the title scene calls it: the build's project identifier.
  Rivod::getInstance()->onStartup();
  ASSERT_EQ(vm->count("Entrypoint.onStartup"), 2);
  EXPECT_EQ(vm->text("Entrypoint.onStartup", 1, 0), EBRIN_BUILD_PROJECT_ID);
}

}  // namespace
}  // namespace ebrin
