/*
 * Asks for the key twice, once through AndroidKeychain and once through the core's Keychain, while
 * the Java side answers with a fixed identifier. Both must return it unchanged.
 */
#include "platform/android/AndroidKeychain.h"

#include <gtest/gtest.h>

#include <string>

#include "io/Keychain.h"
#include "support/JavaVm.h"

namespace ebrin {
namespace {

using AndroidKeychainTest = testing::JavaVmTest;

TEST_F(AndroidKeychainTest, TheKeyIsTheAdvertisingIdentifierAndIsNeverLogged) {
  const std::string identifier = "38400000-8cf0-11bd-b23e-10b96e40000d";
  vm->setAnswer("Identifer.getIdentifier", identifier);
  EXPECT_EQ(AndroidKeychain::createKeyFromAdvertisingIdentifier(), identifier);
  // The core's key store, linked with the Android parts, asks the same.
  EXPECT_EQ(Keychain::createKey(), identifier);
  // Two calls reach Java, so neither path may reuse an earlier answer.
  EXPECT_EQ(vm->count("Identifer.getIdentifier"), 2);
  EXPECT_EQ(logs.count("Method invoked: getIdentifier"), 2u);
  for (const std::string& line : logs.texts()) EXPECT_EQ(line.find(identifier), std::string::npos) << line;
}

}  // namespace
}  // namespace ebrin
