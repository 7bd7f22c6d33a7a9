#include <gtest/gtest.h>

#include <string>

#include "io/BuildSettings.h"
#include "support/JavaVm.h"

// The native method of the platform layer's CloudSetting, called from Java:
// the VM binds it by its exported name and signature.
namespace ebrin {
namespace {

using CloudSettingTest = testing::JavaVmTest;

TEST_F(CloudSettingTest, JavaGetsTheBuildsSenderId) {
  const std::string id = vm->senderIdFromJava();
  EXPECT_EQ(id, EBRIN_BUILD_SENDER_ID);
  EXPECT_EQ(id.size(), 12u);
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;

  BuildSettings::setSenderId("314159265358");
  EXPECT_EQ(vm->senderIdFromJava(), "314159265358");
  BuildSettings::reset();
}

}  // namespace
}  // namespace ebrin
