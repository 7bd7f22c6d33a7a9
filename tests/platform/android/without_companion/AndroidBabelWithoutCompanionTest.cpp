#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "extension/Shareman.h"
#include "io/Babel.h"
#include "platform/android/AndroidBabel.h"
#include "support/JavaVm.h"

// The VM of this binary has every stand-in on its class path but BabelCompanion.
namespace ebrin {
namespace {

using AndroidBabelWithoutCompanionTest = testing::JavaVmTest;

TEST_F(AndroidBabelWithoutCompanionTest, TheLocaleIsUnknownAndTheDeviceLanguageEnglish) {
  EXPECT_EQ(AndroidBabel::getCurrentLocaleCountry(), "??");
  EXPECT_EQ(AndroidBabel::getCurrentLocaleLanguage(), "??");
  EXPECT_TRUE(
      logs.contains("Lookup failed : java.lang.ClassNotFoundException: com.morvale.ebrin.BabelCompanion"));

  Babel babel(std::make_unique<PlatformBabel>());
  EXPECT_EQ(babel.getDeviceLanguage(), Lang::English);
  EXPECT_TRUE(logs.contains("Locale: ?\?-?\?"));

  // Nothing is left pending: the other calls go on working.
  Shareman::post(SharemanType::Twitter, "after the locale");
  EXPECT_EQ(vm->count("Shareman.launch"), 1);
}

}  // namespace
}  // namespace ebrin
