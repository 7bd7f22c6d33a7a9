/*
 * Connects native threads to the Java VM and converts strings between UTF-8 and Java's UTF-16.
 * Loading the library stores the VM and then a class loader, and both are process-wide state that
 * later calls read. Method lookups go through getEnv, which attaches the thread if needed, then
 * findClass, then the method ID. Threads attached here carry a pthread key whose destructor
 * detaches them.
 */
#include "engine/jni/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;

std::atomic<JavaVM*> javaVM{nullptr};

// Set at start-up (JNI_OnLoad), before other threads use the helper.
struct ClassLoader {
    // Global because a local reference would end with the native call that made it and could not
    // be used from other threads.
    jobject loader = nullptr;  // a global reference
    jmethodID loadClass = nullptr;
};

ClassLoader& classLoader() {
    static ClassLoader current;
    return current;
}

// Threads the helper attached are detached when they end: a thread that ends
// attached keeps its Java peer alive (and aborts on Android).
pthread_key_t attachedKey;
// Two threads may attach for the first time at once; the once-guard makes them share a single key.
pthread_once_t attachedKeyOnce = PTHREAD_ONCE_INIT;

// pthread runs this at thread exit only where the key's value is not null. The value itself is not
// needed, as the VM detaches whichever thread is calling.
void detachThread(void*) {
    if (JavaVM* vm = javaVM.load()) vm->DetachCurrentThread();
}

void makeAttachedKey() { pthread_key_create(&attachedKey, detachThread); }

JNIEnv* attachThread(JavaVM* vm) {
    JNIEnv* env = nullptr;
    char name[] = "ebrin native";
    JavaVMAttachArgs args{kJniVersion, name, nullptr};
#if defined(__ANDROID__)
    JNIEnv** out = &env;
#else
    // Android's jni.h declares the out parameter as JNIEnv**, other JDK headers as void**.
    void** out = reinterpret_cast<void**>(&env);
#endif
    if (vm->AttachCurrentThread(out, &args) != JNI_OK || env == nullptr) {
        logError("JniHelper::getEnv: the Java VM refused to attach this thread");
        return nullptr;
    }
    pthread_once(&attachedKeyOnce, makeAttachedKey);
    // Any non-null value would arm the destructor. Threads that were attached already never come
    // through here, so the helper does not detach a thread that Java or other code owns.
    pthread_setspecific(attachedKey, env);
    return env;
}

// Code points from 0x10000 up take two units. U+1F600 less 0x10000 is 0xF600: its top ten bits,
// 0x3D, give 0xD83D and its low ten, 0x200, give 0xDE00.
void appendUtf16(std::vector<jchar>& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<jchar>(cp));
        return;
    }
    cp -= 0x10000;
    out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
}

bool isHighSurrogate(jchar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(jchar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Fills `info` only after every step has succeeded, so a caller never sees it half written. On
// success the class reference passes to the caller; when the method is missing it is released
// here.
bool lookUp(JniMethodInfo& info, const char* classPath, const char* methodName, const char* signature,
            bool isStatic) {
    JNIEnv* env = JniHelper::getEnv();
    if (env == nullptr) return false;
    jclass found = JniHelper::findClass(env, classPath);
    if (found == nullptr) return false;
    jmethodID method = isStatic ? env->GetStaticMethodID(found, methodName, signature)
                                : env->GetMethodID(found, methodName, signature);
    if (method == nullptr) {
        env->DeleteLocalRef(found);
        return false;
    }
    info.env = env;
    info.classID = found;
    info.methodID = method;
    return true;
}

// The calling thread's context class loader (a local reference), or null with
// no exception left pending.
jobject contextClassLoader(JNIEnv* env) {
    // A core class, which FindClass can find without the application's loader.
    jclass thread = env->FindClass("java/lang/Thread");
    if (thread == nullptr) {
        env->ExceptionClear();
        return nullptr;
    }
    jobject loader = nullptr;
    jmethodID current = env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;");
    // Each step runs only if the one before it worked, since most JNI calls must not be made with
    // an exception pending. The single check further down then covers a failure at any of them.
    jmethodID getLoader =
        current ? env->GetMethodID(thread, "getContextClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject self = getLoader ? env->CallStaticObjectMethod(thread, current) : nullptr;
    if (self != nullptr && !env->ExceptionCheck()) loader = env->CallObjectMethod(self, getLoader);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        loader = nullptr;
    }
    if (self != nullptr) env->DeleteLocalRef(self);
    env->DeleteLocalRef(thread);
    return loader;
}

jint onLoad(JavaVM* vm) {
    // Must come first: getEnv reads the stored VM.
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    // Returning JNI_ERR makes Java's load of the library fail, whereas a missing class loader
    // below only changes how classes are looked up.
    if (env == nullptr) return JNI_ERR;
    jobject loader = contextClassLoader(env);
    if (loader == nullptr) {
        logWarning("JNI_OnLoad: no context class loader; classes are looked up with FindClass");
        return kJniVersion;
    }
    JniHelper::setClassLoader(env, loader);
    env->DeleteLocalRef(loader);
    return kJniVersion;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { javaVM.store(vm); }

JavaVM* JniHelper::getJavaVM() { return javaVM.load(); }

void JniHelper::setClassLoader(JNIEnv* env, jobject loader) {
    ClassLoader& current = classLoader();
    if (current.loader != nullptr) env->DeleteGlobalRef(current.loader);
    // Cleared before the lookups, so that a failure below leaves no loader and findClass falls
    // back to FindClass.
    current = ClassLoader{};
    if (loader == nullptr) return;
    jclass type = env->FindClass("java/lang/ClassLoader");
    if (type == nullptr) {
        env->ExceptionClear();
        logError("JniHelper::setClassLoader: java/lang/ClassLoader not found");
        return;
    }
    current.loadClass = env->GetMethodID(type, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(type);
    if (current.loadClass == nullptr) {
        env->ExceptionClear();
        logError("JniHelper::setClassLoader: ClassLoader.loadClass not found");
        return;
    }
    // Set last, once loadClass is known: findClass tests only the loader and relies on the method
    // ID being valid whenever the loader is not null.
    current.loader = env->NewGlobalRef(loader);
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = javaVM.load();
    if (vm == nullptr) {
        logError("JniHelper::getEnv: no Java VM (the library was not loaded by Java)");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    // GetEnv only reports the thread's state and attaches nothing, so a detached thread takes the
    // separate path. A thread attached once gets JNI_OK from then on.
    switch (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion)) {
        case JNI_OK:
            return env;
        case JNI_EDETACHED:
            return attachThread(vm);
        default:
            logError("JniHelper::getEnv: the Java VM does not offer JNI 1.6");
            return nullptr;
    }
}

jclass JniHelper::findClass(JNIEnv* env, const char* classPath) {
    const ClassLoader& current = classLoader();
    if (current.loader == nullptr) return env->FindClass(classPath);
    std::string binaryName = classPath;
    // ClassLoader.loadClass wants dots where FindClass wants slashes: "java/lang/Thread" becomes
    // "java.lang.Thread". Callers pass the slash form in both cases.
    for (char& c : binaryName)
        if (c == '/') c = '.';
    jstring name = newString(env, binaryName);
    if (name == nullptr) return nullptr;
    jobject found = env->CallObjectMethod(current.loader, current.loadClass, name);
    env->DeleteLocalRef(name);
    // The result of a call that threw must not be used; the exception stays pending for the
    // caller.
    if (env->ExceptionCheck()) return nullptr;
    return static_cast<jclass>(found);
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
    return lookUp(info, classPath, methodName, signature, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                              const char* signature) {
    return lookUp(info, classPath, methodName, signature, false);
}

jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> utf16;
    // Enough for any input: one to three bytes of UTF-8 become one unit, four bytes become two,
    // and a malformed byte becomes one.
    utf16.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = utf8::decode(utf8, i, cp);
        appendUtf16(utf16, length == 0 ? U'\uFFFD' : cp);
        // A length of 0 marks bytes that could not be decoded. Stepping over one byte keeps the
        // loop moving and lets decoding resume at the next.
        i += length == 0 ? 1 : length;
    }
    return env->NewString(utf16.data(), static_cast<jsize>(utf16.size()));
}

std::string JniHelper::getString(JNIEnv* env, jstring text) {
    if (text == nullptr) return std::string();
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> utf16(static_cast<std::size_t>(length));
    // Copies the units into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, utf16.data());
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const jchar c = utf16[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end counts as unpaired and is replaced below.
        if (isHighSurrogate(c) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            // The reverse of appendUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200, which
            // is U+1F600.
            utf8::append(out,
                         0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low half is used up here; without this step it would be read again as an
            // unpaired surrogate.
            ++i;
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            utf8::append(out, 0xFFFD);
        } else {
            utf8::append(out, c);
        }
    }
    return out;
}

}  // namespace engine

// Java calls this when it loads the library, on the thread that loads it.
// That thread's context class loader is the application's (Android's main
// thread, a test's launcher): every later lookup goes through it.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) { return engine::onLoad(vm); }
