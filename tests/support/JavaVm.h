#pragma once
// A real Java VM for the tests of the Android platform parts. One per test
// process (a process can start only one), started on first use with
// -Xcheck:jni on the compiled stand-ins of the platform layer
// (EBRIN_JAVA_CLASSES), with the native library loaded through Java
// (EBRIN_ANDROID_LIBRARY) as the application loads it, so that JNI_OnLoad
// runs. Whatever the VM prints (-Xcheck:jni's warnings) is kept for the tests
// to read. Main thread, the one that started the VM.
//
// The stand-ins record their calls in com.morvale.ebrin.testing.Calls; texts
// cross as UTF-8 bytes that Java encodes and decodes itself, so that the
// bridge's own string conversion is checked against Java's, not against
// itself.

#include <gtest/gtest.h>
#include <jni.h>

#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace ebrin::testing {

class JavaVm {
public:
    // The VM of this process; null (with the reason as a test failure) when
    // it cannot be started.
    static JavaVm* get() {
        static JavaVm* vm = start();
        return vm;
    }

    JNIEnv* env() const { return env_; }

    // What the VM has printed since the last clearOutput().
    static std::string output() {
        std::lock_guard<std::mutex> lock(outputMutex());
        return outputText();
    }
    static void clearOutput() {
        std::lock_guard<std::mutex> lock(outputMutex());
        outputText().clear();
    }

    // The stand-ins forget their calls and answers.
    void reset() { callStatic("reset", "()V"); }
    int count(const std::string& method) {
        return callStaticInt("count", "(Ljava/lang/String;)I", {javaAscii(method)});
    }
    // Argument `argument` of call `call` of `method` ("Shareman.launch").
    std::string text(const std::string& method, int call, int argument) {
        return bytesOf(callStaticObject("text", "(Ljava/lang/String;II)[B",
                                        {javaAscii(method), jint(call), jint(argument)}));
    }
    int integer(const std::string& method, int call, int argument) {
        return callStaticInt("integer", "(Ljava/lang/String;II)I",
                             {javaAscii(method), jint(call), jint(argument)});
    }
    bool flag(const std::string& method, int call, int argument) {
        return callStaticBoolean("flag", "(Ljava/lang/String;II)Z",
                                 {javaAscii(method), jint(call), jint(argument)});
    }
    std::string threadName(const std::string& method, int call) {
        return bytesOf(
            callStaticObject("threadName", "(Ljava/lang/String;I)[B", {javaAscii(method), jint(call)}));
    }
    bool threadAlive(const std::string& method, int call) {
        return callStaticBoolean("threadAlive", "(Ljava/lang/String;I)Z", {javaAscii(method), jint(call)});
    }
    // What the stand-in's `method` returns from now on.
    void setAnswer(const std::string& method, const std::string& utf8) {
        callStatic("setAnswer", "(Ljava/lang/String;[B)V", {javaAscii(method), javaBytes(utf8)});
    }
    void setNullAnswer(const std::string& method) {
        callStatic("setAnswer", "(Ljava/lang/String;[B)V", {javaAscii(method), jobject(nullptr)});
    }

    // CloudSetting.getSenderId(), called by Java code.
    std::string senderIdFromJava() {
        return bytesOf(callStaticObject("senderId", "()[B", {}, "com/morvale/ebrin/testing/Library"));
    }

    // A Java string made by Java from UTF-8 bytes, and the UTF-8 bytes Java
    // makes of a Java string.
    jstring javaString(const std::string& utf8) {
        jclass type = env_->FindClass("java/lang/String");
        jmethodID make = env_->GetMethodID(type, "<init>", "([BLjava/lang/String;)V");
        jobject bytes = javaBytes(utf8);
        jobject charset = javaAscii("UTF-8");
        auto made = static_cast<jstring>(env_->NewObject(type, make, bytes, charset));
        expectNoException("new String");
        env_->DeleteLocalRef(bytes);
        env_->DeleteLocalRef(charset);
        env_->DeleteLocalRef(type);
        return made;
    }
    std::string utf8Of(jstring text) {
        jclass type = env_->FindClass("java/lang/String");
        jmethodID encode = env_->GetMethodID(type, "getBytes", "(Ljava/lang/String;)[B");
        jobject charset = javaAscii("UTF-8");
        jobject bytes = env_->CallObjectMethod(text, encode, charset);
        expectNoException("String.getBytes");
        env_->DeleteLocalRef(charset);
        env_->DeleteLocalRef(type);
        return bytesOf(bytes);
    }

    // Fails the test if a Java exception is pending (and clears it).
    void expectNoException(const char* what) {
        if (!env_->ExceptionCheck()) return;
        env_->ExceptionDescribe();
        env_->ExceptionClear();
        ADD_FAILURE() << what << " threw";
    }

private:
    // An int, or an object made for the one call (deleted after it).
    struct Argument {
        Argument(jobject object) : isObject(true) { value.l = object; }
        Argument(jint number) { value.i = number; }
        jvalue value{};
        bool isObject = false;
    };

    static std::mutex& outputMutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& outputText() {
        static std::string text;
        return text;
    }
    static jint JNICALL keepOutput(FILE*, const char* format, va_list arguments) {
        char line[4096];
        const int n = std::vsnprintf(line, sizeof line, format, arguments);
        std::lock_guard<std::mutex> lock(outputMutex());
        outputText() += line;
        return n;
    }

    // A VM that gives up (a fatal -Xcheck:jni error) says why before the process ends.
    static void JNICALL showOutputAndAbort() {
        std::fprintf(stderr, "The Java VM aborted. It said:\n%s\n", outputText().c_str());
        std::abort();
    }

    static JavaVm* start() {
        static std::string classPath = std::string("-Djava.class.path=") + EBRIN_JAVA_CLASSES;
        std::vector<JavaVMOption> options;
        for (const char* option : {"-Xcheck:jni", "-Xmx64m", "-XX:+UseSerialGC", "-XX:-UsePerfData"}) {
            options.push_back({const_cast<char*>(option), nullptr});
        }
        options.push_back({classPath.data(), nullptr});
        options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&keepOutput)});
        options.push_back({const_cast<char*>("abort"), reinterpret_cast<void*>(&showOutputAndAbort)});
        JavaVMInitArgs arguments{};
        arguments.version = JNI_VERSION_1_8;
        arguments.nOptions = static_cast<jint>(options.size());
        arguments.options = options.data();
        arguments.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &arguments) != JNI_OK) {
            ADD_FAILURE() << "the Java VM did not start";
            return nullptr;
        }
        auto* created = new JavaVm(env);
        jobject library = created->javaAscii(EBRIN_ANDROID_LIBRARY);
        created->callStatic("load", "(Ljava/lang/String;)V", {library}, "com/morvale/ebrin/testing/Library");
        return created;
    }

    explicit JavaVm(JNIEnv* env) : env_(env) {}

    jobject javaAscii(const std::string& ascii) { return env_->NewStringUTF(ascii.c_str()); }
    jobject javaBytes(const std::string& bytes) {
        jbyteArray array = env_->NewByteArray(static_cast<jsize>(bytes.size()));
        env_->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                 reinterpret_cast<const jbyte*>(bytes.data()));
        return array;
    }
    std::string bytesOf(jobject array) {
        if (array == nullptr) return std::string();
        auto bytes = static_cast<jbyteArray>(array);
        std::string out(static_cast<std::size_t>(env_->GetArrayLength(bytes)), '\0');
        env_->GetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()),
                                 reinterpret_cast<jbyte*>(out.data()));
        env_->DeleteLocalRef(array);
        return out;
    }

    template <class Call>
    auto invoke(const char* name, const char* signature, std::vector<Argument> arguments,
                const char* classPath, Call call) {
        jclass type = env_->FindClass(classPath);
        if (type == nullptr) {
            expectNoException(classPath);
            ADD_FAILURE() << classPath << " not found";
        }
        jmethodID method = type ? env_->GetStaticMethodID(type, name, signature) : nullptr;
        if (type && method == nullptr) expectNoException(name);
        std::vector<jvalue> values;
        for (const Argument& argument : arguments) values.push_back(argument.value);
        auto result = call(type, method, values.data());
        expectNoException(name);
        for (const Argument& argument : arguments)
            if (argument.isObject && argument.value.l != nullptr) env_->DeleteLocalRef(argument.value.l);
        if (type) env_->DeleteLocalRef(type);
        return result;
    }

    static constexpr const char* kCalls = "com/morvale/ebrin/testing/Calls";

    void callStatic(const char* name, const char* signature, std::vector<Argument> arguments = {},
                    const char* classPath = kCalls) {
        invoke(name, signature, std::move(arguments), classPath,
               [&](jclass type, jmethodID method, jvalue* values) {
                   if (method) env_->CallStaticVoidMethodA(type, method, values);
                   return 0;
               });
    }
    int callStaticInt(const char* name, const char* signature, std::vector<Argument> arguments) {
        return invoke(name, signature, std::move(arguments), kCalls,
                      [&](jclass type, jmethodID method, jvalue* values) {
                          return method ? env_->CallStaticIntMethodA(type, method, values) : 0;
                      });
    }
    bool callStaticBoolean(const char* name, const char* signature, std::vector<Argument> arguments) {
        return invoke(name, signature, std::move(arguments), kCalls,
                      [&](jclass type, jmethodID method, jvalue* values) {
                          return method && env_->CallStaticBooleanMethodA(type, method, values) == JNI_TRUE;
                      });
    }
    jobject callStaticObject(const char* name, const char* signature, std::vector<Argument> arguments,
                             const char* classPath = kCalls) {
        return invoke(name, signature, std::move(arguments), classPath,
                      [&](jclass type, jmethodID method, jvalue* values) {
                          return method ? env_->CallStaticObjectMethodA(type, method, values) : nullptr;
                      });
    }

    JNIEnv* env_;
};

// The fixture of the tests that call into the VM: the stand-ins start
// afresh, the engine's log is captured, and at the end nothing may have made
// -Xcheck:jni speak (a JNI call with an exception pending, a leaked local
// reference, a bad argument).
class JavaVmTest : public ::testing::Test {
protected:
    void SetUp() override {
        vm = JavaVm::get();
        ASSERT_NE(vm, nullptr);
        vm->reset();
        JavaVm::clearOutput();
    }
    void TearDown() override {
        if (vm == nullptr) return;
        EXPECT_FALSE(vm->env()->ExceptionCheck()) << "a Java exception was left pending";
        EXPECT_EQ(JavaVm::output(), "") << "-Xcheck:jni spoke";
    }

    JavaVm* vm = nullptr;
    engine::LogCapture logs;
};

}  // namespace ebrin::testing
