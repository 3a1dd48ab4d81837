// The safe area from the Java side's window insets (system bars and the camera cut-out), handed
// to the main thread and then to the platform.
#pragma once

#include <jni.h>

#include <memory>

#include "engine/core/DispatchQueue.h"
#include "engine/platform/Platform.h"
#include "engine/platform/android/Jni.h"

namespace engine::jni {

// What the window's insets leave free: per edge the larger of the bars and the cut-out (a notch
// may reach below the status bar), never negative.
SafeInsets SafeAreaOf(const SafeInsets& systemBars, const SafeInsets& cutout);

// com.plugboard.game.InsetsBridge (see JniNatives.h for every Java signature).
class JniInsetsBridge {
public:
    // Null for a null bridge, or one without setNativeHandle(long) (the error is logged). The
    // platform outlives the bridge. Java reports the current insets once it has the handle and
    // again on every change.
    static std::unique_ptr<JniInsetsBridge> Create(JNIEnv* env, jobject bridge, Platform& platform,
                                                   DispatchQueue* queue);
    ~JniInsetsBridge();
    JniInsetsBridge(const JniInsetsBridge&) = delete;
    JniInsetsBridge& operator=(const JniInsetsBridge&) = delete;

    // As JniAdSdk::SetMainQueue: set while the scene lives, cleared before it goes.
    void SetMainQueue(DispatchQueue* queue);

    // From Java's UI thread (the native method): the platform sees them on the main thread.
    static void FromJava(jlong handle, SafeInsets systemBars, SafeInsets cutout);

    struct Shared;

private:
    JniInsetsBridge(JNIEnv* env, jobject bridge, jmethodID setNativeHandle, Platform& platform,
                    DispatchQueue* queue);

    GlobalRef bridge_;
    jmethodID setNativeHandle_;
    std::shared_ptr<Shared> shared_;
    jlong handle_ = 0;
};

}  // namespace engine::jni
