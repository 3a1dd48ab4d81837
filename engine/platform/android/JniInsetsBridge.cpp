// Window insets from Java to the platform's safe area, through the main thread.
#include "engine/platform/android/JniInsetsBridge.h"

#include <algorithm>

#include "engine/platform/android/BridgeHandles.h"

namespace engine::jni {

// Passes the window insets that Java reports to the platform as one safe area, set on the main
// thread. FromJava merges system bars and cutout on the calling thread, then posts the result
// through the handle to the queue. Shared keeps only a reference to the Platform, which therefore
// has to outlive the bridge; work still queued when the bridge goes does nothing.
struct JniInsetsBridge::Shared : std::enable_shared_from_this<JniInsetsBridge::Shared> {
    explicit Shared(Platform& p) : platform(p) {}
    Platform& platform;
    DispatchQueue* queue = nullptr;  // under the handles' lock
};

SafeInsets SafeAreaOf(const SafeInsets& bars, const SafeInsets& cutout) {
    // Bars and cutout overlap at the same edge, so the larger counts, not the sum: 80 and 100 give
    // 100. The 0 keeps negative input from producing a negative inset.
    auto edge = [](int a, int b) { return std::max({a, b, 0}); };
    return {edge(bars.top, cutout.top), edge(bars.right, cutout.right),
            edge(bars.bottom, cutout.bottom), edge(bars.left, cutout.left)};
}

// Null when the frame or the method lookup fails, before any handle is registered.
std::unique_ptr<JniInsetsBridge> JniInsetsBridge::Create(JNIEnv* env, jobject bridge,
                                                         Platform& platform, DispatchQueue* queue) {
    if (bridge == nullptr) return nullptr;
    LocalFrame frame(env, 2);
    if (!frame.ok()) return nullptr;
    jmethodID setHandle = env->GetMethodID(env->GetObjectClass(bridge), "setNativeHandle", "(J)V");
    if (TakeException(env, "InsetsBridge.setNativeHandle lookup")) return nullptr;
    return std::unique_ptr<JniInsetsBridge>(
        new JniInsetsBridge(env, bridge, setHandle, platform, queue));
}

JniInsetsBridge::JniInsetsBridge(JNIEnv* env, jobject bridge, jmethodID setNativeHandle,
                                 Platform& platform, DispatchQueue* queue)
    : bridge_(env, bridge),
      setNativeHandle_(setNativeHandle),
      shared_(std::make_shared<Shared>(platform)) {
    shared_->queue = queue;  // before Java hears of us: it reports the insets at once
    handle_ = BridgeHandles<Shared>::Instance().Add(shared_);
    TellHandle(bridge_.get(), setNativeHandle_, handle_, "InsetsBridge.setNativeHandle");
}

JniInsetsBridge::~JniInsetsBridge() {
    BridgeHandles<Shared>::Instance().Remove(handle_);
    TellHandle(bridge_.get(), setNativeHandle_, 0, "InsetsBridge.setNativeHandle");
}

void JniInsetsBridge::SetMainQueue(DispatchQueue* queue) {
    // Insets reported while the queue is null are dropped, and setting a queue later does not ask
    // Java for them again.
    SetQueue<Shared>(handle_, queue);
}

void JniInsetsBridge::FromJava(jlong handle, SafeInsets systemBars, SafeInsets cutout) {
    const SafeInsets insets = SafeAreaOf(systemBars, cutout);
    // The lambda holds the merged insets by value, as it runs after this call's arguments are
    // gone.
    PostFromJava<Shared>(handle, "window insets",
                         [insets](Shared& s) { s.platform.SetSafeAreaInsets(insets); });
}

}  // namespace engine::jni
