/*
 * Exercises the method lookups and the exception decoding of the JNI bridge against a test VM.
 * findMethod serves static methods and findMethodM instance methods; both fill a JniMethodInfo and
 * log what they search for. When a lookup fails, the Java exception must end up as text in the log
 * and no longer be pending.
 */
#include "platform/android/JniBridge.h"

#include <gtest/gtest.h>

#include <string>

#include "support/JavaVm.h"

namespace ebrin {
namespace {

using JniBridgeTest = testing::JavaVmTest;

TEST_F(JniBridgeTest, FindsStaticAndInstanceMethodsAndSaysWhatItLooksFor) {
  engine::JniMethodInfo info;
  ASSERT_TRUE(findMethod(info, "com/morvale/ebrin/Shareman", "launch", "(ILjava/lang/String;)V"));
  EXPECT_EQ(info.env, vm->env());
  EXPECT_NE(info.methodID, nullptr);
  // A successful lookup leaves a local class reference in info, and the caller has to release it
  // before info is used again.
  vm->env()->DeleteLocalRef(info.classID);
  EXPECT_EQ(
      logs.count(
          "Static Method searching for (com/morvale/ebrin/Shareman) / (launch) / ((ILjava/lang/String;)V)"),
      1u);

  ASSERT_TRUE(findMethodM(info, "java/lang/Object", "toString", "()Ljava/lang/String;"));
  vm->env()->DeleteLocalRef(info.classID);
  EXPECT_EQ(
      logs.count("Normal Method searching for (java/lang/Object) / (toString) / (()Ljava/lang/String;)"), 1u);
}

TEST_F(JniBridgeTest, AFailedLookupIsLoggedAndLeavesNoExceptionPending) {
  struct Case {
    bool isStatic;
    const char* classPath;
    const char* method;
    const char* signature;
    const char* logged;
  };
  // The cases fail in turn on the class, the method name, the parameter list and, for the instance
  // method, the return type alone: toString exists but does not return void.
  const Case cases[] = {
      {true, "com/morvale/ebrin/Nothing", "launch", "()V",
       "Lookup failed : java.lang.ClassNotFoundException: com.morvale.ebrin.Nothing"},
      {true, "com/morvale/ebrin/Shareman", "share", "(ILjava/lang/String;)V",
       "Lookup failed : java.lang.NoSuchMethodError: share"},
      {true, "com/morvale/ebrin/Shareman", "launch", "(Ljava/lang/String;)V",
       "Lookup failed : java.lang.NoSuchMethodError: static "
       "Lcom/morvale/ebrin/Shareman;.launch(Ljava/lang/String;)V"},
      {false, "java/lang/Object", "toString", "()V",
       "Lookup failed : java.lang.NoSuchMethodError: Ljava/lang/Object;.toString()V"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that a match can only come from this lookup.
    logs.clear();
    engine::JniMethodInfo info;
    const bool found = c.isStatic ? findMethod(info, c.classPath, c.method, c.signature)
                                  : findMethodM(info, c.classPath, c.method, c.signature);
    EXPECT_FALSE(found) << c.classPath << "." << c.method;
    EXPECT_FALSE(vm->env()->ExceptionCheck()) << c.classPath << "." << c.method;
    EXPECT_TRUE(logs.contains(c.logged)) << c.logged;
  }
  // The next JNI call is an ordinary one.
  EXPECT_EQ(vm->count("Shareman.launch"), 0);
}

TEST_F(JniBridgeTest, DecodeErrorTakesThePendingExceptionAsItsText) {
  JNIEnv* env = vm->env();
  // With nothing pending the result is empty, so the function may be called without checking
  // first.
  EXPECT_EQ(decodeError(env), "") << "none pending";
  jclass type = env->FindClass("java/lang/IllegalStateException");
  const std::string message = "壊れた lantern 💥";
  jmethodID make = env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V");
  jstring text = vm->javaString(message);
  auto thrown = static_cast<jthrowable>(env->NewObject(type, make, text));
  env->Throw(thrown);
  // The text is the class name and message, as Java's toString gives them, with the message's
  // non-ASCII characters intact.
  EXPECT_EQ(decodeError(env), "java.lang.IllegalStateException: " + message);
  // Reading the exception also clears it, so ordinary JNI calls may follow.
  EXPECT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(thrown);
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(type);
}

}  // namespace
}  // namespace ebrin
