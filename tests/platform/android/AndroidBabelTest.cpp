/*
 * Drives the locale queries against a test Java VM whose companion class gives prepared answers.
 * The first tests call AndroidBabel directly and check the text, the number of Java calls and the
 * log. The last one goes through the core's Babel with a PlatformBabel, to show that country and
 * language together select the core's language.
 */
#include "platform/android/AndroidBabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "io/Babel.h"
#include "support/JavaVm.h"

namespace ebrin {
namespace {

using AndroidBabelTest = testing::JavaVmTest;

TEST_F(AndroidBabelTest, AsksTheCompanionAndBringsItsTextsBackIntact) {
  vm->setAnswer("BabelCompanion.getCurrentLocaleCountry", "JP");
  // Text beyond ASCII, with a character outside the 16-bit range, shows whether the string
  // conversion loses anything.
  vm->setAnswer("BabelCompanion.getCurrentLocaleLanguage", "日本語🎌");
  EXPECT_EQ(AndroidBabel::getCurrentLocaleCountry(), "JP");
  EXPECT_EQ(AndroidBabel::getCurrentLocaleLanguage(), "日本語🎌");
  EXPECT_EQ(vm->count("BabelCompanion.getCurrentLocaleCountry"), 1);
  EXPECT_EQ(vm->count("BabelCompanion.getCurrentLocaleLanguage"), 1);
  EXPECT_EQ(logs.count("Method invoked: getCurrentLocaleCountry"), 1u);
  EXPECT_EQ(logs.count("Method invoked: getCurrentLocaleLanguage"), 1u);
}

TEST_F(AndroidBabelTest, ANullLocaleReadsAsEmpty) {
  vm->setNullAnswer("BabelCompanion.getCurrentLocaleCountry");
  EXPECT_EQ(AndroidBabel::getCurrentLocaleCountry(), "");
}

// The core linked with the Android platform parts takes the device language
// from the companion.
TEST_F(AndroidBabelTest, GivesTheCoreTheDeviceLanguage) {
  vm->setAnswer("BabelCompanion.getCurrentLocaleCountry", "TW");
  vm->setAnswer("BabelCompanion.getCurrentLocaleLanguage", "ZH");
  Babel babel(std::make_unique<PlatformBabel>());
  // The country matters here: ZH with TW must give the traditional script. The log line shows the
  // language in lower case.
  EXPECT_EQ(babel.getDeviceLanguage(), Lang::ChineseTraditional);
  EXPECT_TRUE(logs.contains("Locale: TW-zh"));
}

}  // namespace
}  // namespace ebrin
