#pragma once
// The engine's door to the Java virtual machine that an Android application
// runs the library in.
//
// The VM comes from JNI_OnLoad, which Java calls when it loads the library
// (System.loadLibrary), together with the class loader of the thread that
// loaded it: a thread that native code started finds only the system's
// classes through FindClass, so the application's classes are looked up
// through that loader. Any thread may call these functions. A thread the VM
// has not seen is attached on its first getEnv() and detached when it ends.
// References returned are local references of the calling thread's current
// frame, the caller's to delete.

#include <jni.h>

#include <string>

namespace engine {

// A method found by JniHelper: the environment of the calling thread, the
// method's class (a local reference) and the method.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    // The VM of the process. JNI_OnLoad sets it; a program that creates the
    // VM itself sets it after creating it.
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The loader of the application's classes (kept as a global reference);
    // null to look classes up with FindClass.
    static void setClassLoader(JNIEnv* env, jobject loader);

    // The calling thread's environment, attaching the thread when needed.
    // Null (and a log line) when no VM is known or the VM refuses the thread.
    static JNIEnv* getEnv();

    // The class of a path such as "com/morvale/ebrin/Shareman", through the
    // application's class loader when one is known. On failure the result is
    // null and the VM's exception (ClassNotFoundException,
    // NoClassDefFoundError) is left pending for the caller to take.
    static jclass findClass(JNIEnv* env, const char* classPath);

    // Look up a static or an instance method. On failure `info` is left
    // untouched and the VM's exception is left pending, as for findClass.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);
    static bool getMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                              const char* signature);

    // Java strings are UTF-16. These convert through it rather than through
    // JNI's "modified UTF-8", which has no four-byte characters (emoji) and
    // writes NUL as two bytes: any text comes across intact. Malformed UTF-8
    // bytes and unpaired surrogates become U+FFFD. A null jstring reads as
    // an empty string; newString returns null only when the VM is out of
    // memory (with the exception pending).
    static jstring newString(JNIEnv* env, const std::string& utf8);
    static std::string getString(JNIEnv* env, jstring text);
};

}  // namespace engine
