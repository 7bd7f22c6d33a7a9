/*
 * Runs the helper against a live Java VM: which VM and environment it hands out, how it attaches
 * threads, how texts convert and how failed lookups are reported. The fixture's own env and text
 * conversions serve as the reference for its answers. An env belongs to one thread, so the
 * threaded test fetches its own on each side.
 */
#include "engine/jni/JniHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/JavaVm.h"

namespace engine {
namespace {

using JniHelperTest = ebrin::testing::JavaVmTest;

TEST_F(JniHelperTest, KeepsTheVmThatLoadedTheLibrary) {
  JavaVM* vm = nullptr;
  // Needs this-> because the local vm hides the fixture's member of the same name.
  ASSERT_EQ(this->vm->env()->GetJavaVM(&vm), JNI_OK);
  EXPECT_EQ(JniHelper::getJavaVM(), vm);
  EXPECT_EQ(JniHelper::getEnv(), this->vm->env());
}

TEST_F(JniHelperTest, AttachesAThreadTheVmDidNotStartAndDetachesItWhenItEnds) {
  jobject javaThread = nullptr;
  bool sawApplicationClass = false;
  std::thread native([&] {
    JNIEnv* env = JniHelper::getEnv();
    // A failed assertion leaves only this lambda; javaThread then stays null, and the check after
    // the join reports it.
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(JniHelper::getEnv(), env) << "attached once";
    // The application's classes, not only the system's.
    jclass shareman = JniHelper::findClass(env, "com/morvale/ebrin/Shareman");
    sawApplicationClass = shareman != nullptr;
    if (shareman != nullptr) env->DeleteLocalRef(shareman);
    // On an attached native thread FindClass sees the system class loader only. That is enough for
    // java.lang.Thread, while application classes need the helper's findClass.
    jclass type = env->FindClass("java/lang/Thread");
    jobject self = env->CallStaticObjectMethod(
        type, env->GetStaticMethodID(type, "currentThread", "()Ljava/lang/Thread;"));
    ASSERT_FALSE(env->ExceptionCheck());
    // A local reference would end with the thread's attachment, and the main thread asks about
    // this object after the join.
    javaThread = env->NewGlobalRef(self);
    env->DeleteLocalRef(self);
    env->DeleteLocalRef(type);
  });
  native.join();
  EXPECT_TRUE(sawApplicationClass);
  ASSERT_NE(javaThread, nullptr);
  JNIEnv* env = vm->env();
  jclass type = env->FindClass("java/lang/Thread");
  // The VM counts a thread as alive until it is detached, so false proves that the detaching took
  // place.
  const bool alive = env->CallBooleanMethod(javaThread, env->GetMethodID(type, "isAlive", "()Z"));
  vm->expectNoException("Thread.isAlive");
  EXPECT_FALSE(alive) << "the thread ended attached";
  env->DeleteLocalRef(type);
  env->DeleteGlobalRef(javaThread);
}

TEST_F(JniHelperTest, TextsCrossIntactBothWays) {
  // A NUL inside a text and characters beyond 16 bits are encoded differently in JNI's modified
  // UTF-8, so they would not survive its plain UTF-8 calls.
  const std::string texts[] = {
      "",
      "plain ASCII",
      "日本語のテキスト、句読点も。",
      "🎉 emoji outside the basic plane 👩‍👩‍👧",
      std::string("a\0b", 3),
      "mixed: ラ🎉ン😀タン 灯 é",
  };
  JNIEnv* env = vm->env();
  for (const std::string& text : texts) {
    // Each direction is checked against the fixture's conversion, so an error made alike both ways
    // cannot cancel itself out.
    jstring toJava = JniHelper::newString(env, text);
    ASSERT_NE(toJava, nullptr);
    EXPECT_EQ(vm->utf8Of(toJava), text) << "to Java: " << text;
    env->DeleteLocalRef(toJava);
    jstring fromJava = vm->javaString(text);
    EXPECT_EQ(JniHelper::getString(env, fromJava), text) << "from Java: " << text;
    env->DeleteLocalRef(fromJava);
  }
}

TEST_F(JniHelperTest, BrokenTextBecomesReplacementCharacters) {
  JNIEnv* env = vm->env();
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    std::string utf8;
    std::string seenByJava;
  };
  // Each undecodable byte gives one replacement: two for a character cut after two bytes, three
  // for ED A0 80. The first literal is split because b would otherwise be read as a further hex
  // digit.
  const Case cases[] = {
      {"a\xFF"
       "b",
       "a" + replacement + "b"},
      {"\xE6\x97", replacement + replacement},                    // a character cut short
      {"\xC0\xAF", replacement + replacement},                    // overlong "/"
      {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate written as UTF-8
  };
  for (const Case& c : cases) {
    jstring text = JniHelper::newString(env, c.utf8);
    EXPECT_EQ(vm->utf8Of(text), c.seenByJava);
    env->DeleteLocalRef(text);
  }
  // Java strings may hold halves of surrogate pairs.
  const jchar lonely[] = {'x', 0xD83C, 'y', 0xDF89};
  // D83C is a high half followed by y and DF89 a low half with no high one before it, so each
  // becomes one replacement while x and y stay.
  jstring halves = env->NewString(lonely, 4);
  EXPECT_EQ(JniHelper::getString(env, halves), "x" + replacement + "y" + replacement);
  env->DeleteLocalRef(halves);
  EXPECT_EQ(JniHelper::getString(env, nullptr), "");
}

TEST_F(JniHelperTest, AFailedLookupLeavesTheExceptionToItsCaller) {
  JniMethodInfo info;
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "com/morvale/ebrin/Nothing", "launch", "()V"));
  EXPECT_EQ(info.methodID, nullptr);
  JNIEnv* env = vm->env();
  EXPECT_TRUE(env->ExceptionCheck());
  // The exception stays pending until it is cleared, and JNI permits few calls in that state, so
  // this has to come before the next lookup.
  env->ExceptionClear();
  EXPECT_FALSE(JniHelper::getMethodInfo(info, "java/lang/Object", "nothing", "()V"));
  EXPECT_TRUE(env->ExceptionCheck());
  env->ExceptionClear();

  ASSERT_TRUE(
      JniHelper::getStaticMethodInfo(info, "com/morvale/ebrin/Shareman", "launch", "(ILjava/lang/String;)V"));
  EXPECT_EQ(info.env, env);
  EXPECT_NE(info.methodID, nullptr);
  // After a successful lookup the class reference is the caller's to delete.
  env->DeleteLocalRef(info.classID);
}

}  // namespace
}  // namespace engine
