#pragma once
// The calls from the core into the Android application's platform layer (its
// Java classes in com.morvale.ebrin), through the engine's JNI helper.
//
// Every call takes the calling thread's environment from the helper (which
// attaches a thread the VM has not seen), looks its method up once and keeps
// it, converts its arguments, calls, and takes any Java exception the
// platform layer throws: logged with its text and cleared, so that the next
// JNI call is well defined and the core carries on. Nothing here throws.

#include <jni.h>

#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>

#include "engine/jni/JniHelper.h"

namespace ebrin {

// Look up a static (findMethod) or an instance method (findMethodM) through
// the engine's JNI helper, writing "Static Method searching for (%s) / (%s) /
// (%s)" (or "Normal Method ...") first. On success `info` holds the calling
// thread's environment, the class (a local reference, the caller's) and the
// method. A failed lookup leaves no exception pending: the VM's exception is
// taken with decodeError and written as "Lookup failed : %s".
bool findMethod(engine::JniMethodInfo& info, const char* classPath, const char* methodName,
                const char* signature);
bool findMethodM(engine::JniMethodInfo& info, const char* classPath, const char* methodName,
                 const char* signature);

// Takes the pending Java exception: clears it and returns the text of its
// toString(), or "XXX: Failed to find java/lang/Throwable toString method."
// when that cannot be called. An empty string when none is pending.
std::string decodeError(JNIEnv* env);

// One argument of a platform-layer call: an int, a boolean or a text.
class JavaArgument {
 public:
  JavaArgument(int value) : kind_(Kind::Int), int_(value) {}
  JavaArgument(bool value) : kind_(Kind::Bool), bool_(value) {}
  JavaArgument(const std::string& text) : kind_(Kind::Text), text_(&text) {}
  // A literal would otherwise pass as a boolean.
  JavaArgument(const char*) = delete;

  enum class Kind { Int, Bool, Text };
  Kind kind() const { return kind_; }
  int intValue() const { return int_; }
  bool boolValue() const { return bool_; }
  const std::string& text() const { return *text_; }

 private:
  Kind kind_;
  int int_ = 0;
  bool bool_ = false;
  const std::string* text_ = nullptr;
};

// One static method of the platform layer. Kept in a function-local static by
// each bridge operation: the first call that finds the method keeps a global
// reference to its class and its method id ("Method found: %s(%p) @ %s(%p)"),
// later calls skip the lookup; a method not found is looked up again at the
// next call. Safe to call from any thread; the class reference lives as long
// as the process.
class StaticMethod {
 public:
  StaticMethod(const char* classPath, const char* methodName, const char* signature)
      : classPath_(classPath), methodName_(methodName), signature_(signature) {}
  StaticMethod(const StaticMethod&) = delete;
  StaticMethod& operator=(const StaticMethod&) = delete;

  enum class Outcome { NotFound, Threw, Returned };

  // A method returning void. Writes "Method invoked" when it returned.
  Outcome callVoid(std::initializer_list<JavaArgument> arguments);
  // A method returning a String: nullopt when it cannot be found, an empty
  // string when it threw, else its text (a null String reads as empty).
  // Writes "Method invoked: %s" with the method's name when it returned.
  std::optional<std::string> callString(std::initializer_list<JavaArgument> arguments);

 private:
  // The environment of the calling thread, with the method looked up;
  // null when either cannot be had.
  JNIEnv* prepare();
  // Takes an exception the call left: true (and "Invoke failed : %s") if there was one.
  bool tookException(JNIEnv* env);

  const char* classPath_;
  const char* methodName_;
  const char* signature_;
  std::mutex lookup_;
  jclass class_ = nullptr;  // a global reference, once found
  jmethodID method_ = nullptr;
};

}  // namespace ebrin
