// The small JNI toolkit the Android bridges share: the process's VM, scoped thread attachment,
// local reference frames, global references, UTF-8 <-> Java strings, and exception checks.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine::jni {

// The process's one VM: set once (JNI_OnLoad on Android, the test's JNI_CreateJavaVM here).
void SetVm(JavaVM* vm);
JavaVM* Vm();

// The calling thread's JNIEnv for the scope. A thread not yet known to the VM (our own
// threads) is attached for the scope and detached at its end; a thread already attached (Java's
// own, SDL's main thread) is left attached. env() is null only when the VM refused.
class ScopedAttach {
public:
    // `name` shows in the VM's thread list while attached.
    explicit ScopedAttach(const char* name = "native");
    ~ScopedAttach();
    ScopedAttach(const ScopedAttach&) = delete;
    ScopedAttach& operator=(const ScopedAttach&) = delete;

    JNIEnv* env() const { return env_; }
    bool attachedHere() const { return attachedHere_; }

private:
    JNIEnv* env_ = nullptr;
    bool attachedHere_ = false;
};

// Every local reference made in the scope is freed at its end. SDL's main thread never returns
// to Java, so a local made there without a frame would live for the app's whole run.
class LocalFrame {
public:
    LocalFrame(JNIEnv* env, jint capacity = 16);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    // False when the VM could not make room (an OutOfMemoryError was cleared and logged).
    bool ok() const { return pushed_; }

private:
    JNIEnv* env_;
    bool pushed_;
};

// Owns one global reference; deleted on whichever thread lets go of it (attached for that).
class GlobalRef {
public:
    GlobalRef() = default;
    GlobalRef(JNIEnv* env, jobject object);
    ~GlobalRef();
    GlobalRef(GlobalRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    GlobalRef& operator=(GlobalRef&& other) noexcept;
    GlobalRef(const GlobalRef&) = delete;
    GlobalRef& operator=(const GlobalRef&) = delete;

    jobject get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    void Reset();
    jobject object_ = nullptr;
};

// UTF-8 and UTF-16, both ways. Java's own "modified UTF-8" (GetStringUTFChars, NewStringUTF)
// writes a character outside the BMP as two 3-byte surrogates and NUL as two bytes, so text that
// may hold an emoji crosses as UTF-16. Malformed input (bad UTF-8, a lone surrogate) becomes
// U+FFFD rather than failing: a message from an SDK is shown or logged, never trusted.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// A new local Java string holding `utf8`, or null (the exception cleared and logged).
jstring ToJavaString(JNIEnv* env, std::string_view utf8);
// The string's text as UTF-8; empty for a null string.
std::string FromJavaString(JNIEnv* env, jstring string);

// Calls the bridge's void setNativeHandle(long) (attached for the call): how a Java bridge
// learns the number its callbacks name, and (0) that nobody listens any more.
void TellHandle(jobject bridge, jmethodID setNativeHandle, jlong handle, const char* what);

// After a call into Java: true when it threw; the exception is cleared and logged with `what`
// (its toString, so the log says why).
bool TakeException(JNIEnv* env, std::string_view what);

}  // namespace engine::jni
