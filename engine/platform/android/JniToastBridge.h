// The system's toasts through the Java side's toast bridge, which shows them on the UI thread.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "engine/platform/ToastBridge.h"
#include "engine/platform/android/Jni.h"

namespace engine::jni {

// com.plugboard.game.ToastBridge (see JniNatives.h for its Java signature).
class JniToastBridge : public ToastBridge {
public:
    // Null for a null bridge, or one without show(String, boolean) (the error is logged).
    static std::unique_ptr<JniToastBridge> Create(JNIEnv* env, jobject bridge);

    Activity CurrentActivity() override;
    // Any thread (attached for the call); the text crosses as UTF-16, so an emoji arrives whole.
    // A toast Java refused is logged and dropped.
    void Show(Activity activity, std::string text, ToastDuration duration) override;

private:
    JniToastBridge(JNIEnv* env, jobject bridge, jmethodID show)
        : bridge_(env, bridge), show_(show) {}

    GlobalRef bridge_;
    jmethodID show_;
};

}  // namespace engine::jni
