// Toasts handed to Java.
#include "engine/platform/android/JniToastBridge.h"

namespace engine::jni {

// Looks up Java's show method once in Create and calls it from Show with the text as a Java
// string; without an env, a local frame or that string, the toast is dropped.
std::unique_ptr<JniToastBridge> JniToastBridge::Create(JNIEnv* env, jobject bridge) {
    if (bridge == nullptr) return nullptr;
    LocalFrame frame(env, 2);
    if (!frame.ok()) return nullptr;
    // The method ID stays valid while its class is loaded, which the reference in bridge_ ensures,
    // so Show can reuse it.
    jmethodID show =
        env->GetMethodID(env->GetObjectClass(bridge), "show", "(Ljava/lang/String;Z)V");
    if (TakeException(env, "ToastBridge.show lookup")) return nullptr;
    return std::unique_ptr<JniToastBridge>(new JniToastBridge(env, bridge, show));
}

ToastBridge::Activity JniToastBridge::CurrentActivity() {
    return reinterpret_cast<Activity>(bridge_.get());
}

void JniToastBridge::Show(Activity, std::string text, ToastDuration duration) {
    ScopedAttach attach("toast-bridge");
    JNIEnv* env = attach.env();
    if (env == nullptr) return;
    LocalFrame frame(env, 2);
    if (!frame.ok()) return;
    jstring javaText = ToJavaString(env, text);
    if (javaText == nullptr) return;
    env->CallVoidMethod(bridge_.get(), show_, javaText,
                        static_cast<jboolean>(duration == ToastDuration::Long));
    TakeException(env, "ToastBridge.show");
}

}  // namespace engine::jni
