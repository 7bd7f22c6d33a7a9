/*
 * Posts shares through AndroidShareman and through the core's Shareman, then reads from the test
 * VM what the Java launcher received: argument 0 is the network code, argument 1 the text. Further
 * tests cover a launcher that throws and a call from a thread unknown to the VM.
 */
#include "platform/android/AndroidShareman.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "extension/Shareman.h"
#include "support/JavaVm.h"

namespace ebrin {
namespace {

using AndroidSharemanTest = testing::JavaVmTest;

TEST_F(AndroidSharemanTest, HandsTheTextAndTheNetworkCodeOver) {
  struct Case {
    int network;
    int code;
    std::string text;
  };
  // Network 1 goes out as 1 and everything else as 0, so 7 arrives as 0. Empty text is still
  // handed over.
  const Case cases[] = {
      {1, 1, "灯籠が十二、汐見の夜に。🏮 https://example.com/ebrin"},
      {0, 0, "Twelve Lanterns of Shiomi 🎉"},
      {7, 0, "any other network goes out as 0"},
      {1, 1, ""},
  };
  int call = 0;
  for (const Case& c : cases) {
    EXPECT_TRUE(AndroidShareman::post(c.network, c.text));
    EXPECT_EQ(vm->integer("Shareman.launch", call, 0), c.code) << c.text;
    EXPECT_EQ(vm->text("Shareman.launch", call, 1), c.text);
    ++call;
  }
  EXPECT_EQ(logs.count("Method invoked"), 4u);
}

// What a share button of the core does.
TEST_F(AndroidSharemanTest, TheCoreSharesThroughIt) {
  Shareman::post(SharemanType::Facebook, "シェア 📣");
  ASSERT_EQ(vm->count("Shareman.launch"), 1);
  EXPECT_EQ(vm->integer("Shareman.launch", 0, 0), 1);
  EXPECT_EQ(vm->text("Shareman.launch", 0, 1), "シェア 📣");
}

TEST_F(AndroidSharemanTest, AnExceptionOfTheLauncherIsLoggedClearedAndTheRunGoesOn) {
  EXPECT_FALSE(AndroidShareman::post(1, "no network can take this"));
  // An exception left pending would make the next JNI call invalid, which the second post below
  // relies on.
  EXPECT_FALSE(vm->env()->ExceptionCheck());
  EXPECT_EQ(logs.count("Invoke failed : java.lang.IllegalStateException: share sheet unavailable"), 1u);
  EXPECT_EQ(logs.count("Method invoked"), 0u);

  EXPECT_TRUE(AndroidShareman::post(0, "the next one"));
  // The call that threw was recorded too, so the successful one has index 1.
  EXPECT_EQ(vm->count("Shareman.launch"), 2);
  EXPECT_EQ(vm->text("Shareman.launch", 1, 1), "the next one");
}

TEST_F(AndroidSharemanTest, WorksFromAThreadTheVmDidNotStart) {
  bool handedOver = false;
  std::thread native([&] { handedOver = AndroidShareman::post(0, "from a native thread 🧵"); });
  // The join comes first: it makes handedOver readable here and ends the thread, which the last
  // check depends on.
  native.join();
  EXPECT_TRUE(handedOver);
  ASSERT_EQ(vm->count("Shareman.launch"), 1);
  EXPECT_EQ(vm->text("Shareman.launch", 0, 1), "from a native thread 🧵");
  EXPECT_EQ(vm->threadName("Shareman.launch", 0), "ebrin native");
  EXPECT_FALSE(vm->threadAlive("Shareman.launch", 0)) << "detached when it ended";
}

}  // namespace
}  // namespace ebrin
