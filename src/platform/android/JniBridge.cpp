/*
 * Calls static Java methods and turns their failures into return values. A call goes through
 * prepare, which finds the class and method and keeps them, then packs its arguments, invokes the
 * method and takes any pending exception before reading the result. decodeError clears an
 * exception and returns its text. It needs a method lookup of its own, and failed lookups are
 * themselves reported through it, so a per-thread flag breaks that circle.
 */
#include "platform/android/JniBridge.h"

#include <vector>

#include "engine/core/Log.h"

namespace ebrin {

namespace {

using engine::JniHelper;
using engine::JniMethodInfo;

constexpr const char* kNoToString = "XXX: Failed to find java/lang/Throwable toString method.";

// decodeError looks Throwable.toString up with findMethodM, which reports its
// own failures with decodeError: the second level only clears.
thread_local bool decoding = false;

bool lookUp(JniMethodInfo& info, const char* classPath, const char* methodName, const char* signature,
            bool isStatic) {
  engine::logDebug("%s Method searching for (%s) / (%s) / (%s)", isStatic ? "Static" : "Normal", classPath,
                   methodName, signature);
  const bool found = isStatic ? JniHelper::getStaticMethodInfo(info, classPath, methodName, signature)
                              : JniHelper::getMethodInfo(info, classPath, methodName, signature);
  if (found) return true;
  JNIEnv* env = JniHelper::getEnv();
  // A failed lookup can leave an exception pending, and most JNI functions must not be called
  // until it is cleared. Both branches clear it.
  if (env != nullptr && env->ExceptionCheck()) {
    // If toString cannot be found while an error is being decoded, this ends the nesting, and the
    // outer decodeError returns kNoToString.
    if (decoding) {
      env->ExceptionClear();
    } else {
      engine::logWarning("Lookup failed : %s", decodeError(env).c_str());
    }
  }
  return false;
}

// The arguments of one call as JNI values; the strings made for it are
// deleted with it.
class CallArguments {
 public:
  CallArguments(JNIEnv* env, std::initializer_list<JavaArgument> arguments) : env_(env) {
    values_.reserve(arguments.size());
    for (const JavaArgument& argument : arguments) {
      jvalue value{};
      switch (argument.kind()) {
        case JavaArgument::Kind::Int:
          value.i = argument.intValue();
          break;
        case JavaArgument::Kind::Bool:
          value.z = argument.boolValue() ? JNI_TRUE : JNI_FALSE;
          break;
        case JavaArgument::Kind::Text:
          value.l = JniHelper::newString(env, argument.text());
          if (value.l == nullptr) {
            // The values are now fewer than the method's parameters, so the call must not be made.
            // Strings created earlier are still released by the destructor.
            complete_ = false;
            return;
          }
          strings_.push_back(value.l);
          break;
      }
      values_.push_back(value);
    }
  }
  ~CallArguments() {
    // DeleteLocalRef is one of the few JNI functions allowed while an exception is pending, so
    // this may run before the caller has looked for one. Without it, references would pile up on a
    // native thread that never returns to Java.
    for (jobject string : strings_) env_->DeleteLocalRef(string);
  }
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;

  // False when a string could not be made (the VM is out of memory and
  // says so with a pending exception).
  bool complete() const { return complete_; }
  const jvalue* values() const { return values_.data(); }

 private:
  JNIEnv* env_;
  std::vector<jvalue> values_;
  std::vector<jobject> strings_;
  bool complete_ = true;
};

}  // namespace

bool findMethod(JniMethodInfo& info, const char* classPath, const char* methodName, const char* signature) {
  return lookUp(info, classPath, methodName, signature, true);
}

bool findMethodM(JniMethodInfo& info, const char* classPath, const char* methodName, const char* signature) {
  return lookUp(info, classPath, methodName, signature, false);
}

std::string decodeError(JNIEnv* env) {
  jthrowable error = env->ExceptionOccurred();
  if (error == nullptr) return std::string();
  // Cleared before the lookup and the toString call, neither of which may run with an exception
  // pending; `error` still refers to the object.
  env->ExceptionClear();
  const bool outer = !decoding;
  decoding = true;
  JniMethodInfo toString;
  const bool found = findMethodM(toString, "java/lang/Throwable", "toString", "()Ljava/lang/String;");
  // Only the call that raised the flag lowers it.
  if (outer) decoding = false;
  std::string text = kNoToString;
  if (found) {
    auto description = static_cast<jstring>(env->CallObjectMethod(error, toString.methodID));
    if (env->ExceptionCheck()) {
      // toString itself threw: nothing more can be said about the first.
      env->ExceptionClear();
    } else {
      text = JniHelper::getString(env, description);
    }
    if (description != nullptr) env->DeleteLocalRef(description);
    // A successful lookup leaves a local reference to the class, which belongs to the caller.
    env->DeleteLocalRef(toString.classID);
  }
  env->DeleteLocalRef(error);
  return text;
}

JNIEnv* StaticMethod::prepare() {
  JNIEnv* env = JniHelper::getEnv();
  if (env == nullptr) return nullptr;
  // Every call passes through this lock, so simultaneous first calls do one lookup, and later ones
  // see both fields set.
  std::lock_guard<std::mutex> lock(lookup_);
  if (method_ != nullptr) return env;
  JniMethodInfo info;
  // A failure is not remembered: the next call searches again.
  if (!findMethod(info, classPath_, methodName_, signature_)) return nullptr;
  // The local reference ends with the current native call. The global one also keeps the class
  // loaded, without which the method ID would become invalid.
  class_ = static_cast<jclass>(env->NewGlobalRef(info.classID));
  env->DeleteLocalRef(info.classID);
  if (class_ == nullptr) return nullptr;
  // Set last, so a non-null method_ means class_ is ready too.
  method_ = info.methodID;
  engine::logDebug("Method found: %s(%p) @ %s(%p)", methodName_, static_cast<void*>(method_), classPath_,
                   static_cast<void*>(class_));
  return env;
}

bool StaticMethod::tookException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  engine::logWarning("Invoke failed : %s", decodeError(env).c_str());
  return true;
}

StaticMethod::Outcome StaticMethod::callVoid(std::initializer_list<JavaArgument> arguments) {
  JNIEnv* env = prepare();
  if (env == nullptr) return Outcome::NotFound;
  {
    CallArguments values(env, arguments);
    // When the arguments are incomplete the call is skipped, and the exception left by the failed
    // string makes the result Threw.
    if (values.complete()) env->CallStaticVoidMethodA(class_, method_, values.values());
  }
  if (tookException(env)) return Outcome::Threw;
  engine::logDebug("Method invoked");
  return Outcome::Returned;
}

std::optional<std::string> StaticMethod::callString(std::initializer_list<JavaArgument> arguments) {
  JNIEnv* env = prepare();
  if (env == nullptr) return std::nullopt;
  jstring result = nullptr;
  {
    CallArguments values(env, arguments);
    if (values.complete())
      result = static_cast<jstring>(env->CallStaticObjectMethodA(class_, method_, values.values()));
  }
  // An exception gives an empty string while a failed lookup gives nullopt, so callers can tell
  // the two apart, though not an exception from a Java method that returned "".
  if (tookException(env)) return std::string();
  engine::logDebug("Method invoked: %s", methodName_);
  std::string text = JniHelper::getString(env, result);
  if (result != nullptr) env->DeleteLocalRef(result);
  return text;
}

}  // namespace ebrin
