// Audio focus changes from Java to the main thread's hold on the music.
#include "engine/platform/android/JniAudioFocus.h"

#include "engine/platform/android/BridgeHandles.h"

namespace engine::jni {

// Turns Java's audio focus changes into hold and release calls on the main thread. FromJava maps
// the value with HeldFor on the calling thread and posts only a clear answer; the posted work
// compares it with the last hold and calls the handler on a change. The handle, registered on
// construction and removed on destruction, ties Java's callbacks to Shared, whose queue alone is
// guarded by the handles' lock.
struct JniAudioFocus::Shared : std::enable_shared_from_this<JniAudioFocus::Shared> {
    explicit Shared(HeldHandler handler) : onHeld(std::move(handler)) {}
    DispatchQueue* queue = nullptr;  // under the handles' lock
    // The main thread's alone.
    HeldHandler onHeld;
    bool held = false;
};

std::optional<bool> HeldFor(int focusChange) {
    // AUDIOFOCUS_GAIN (1) and its transient kinds (2..4); the losses are -1..-3.
    if (focusChange >= 1 && focusChange <= 4) return false;
    if (focusChange <= -1 && focusChange >= -3) return true;
    return std::nullopt;
}

std::unique_ptr<JniAudioFocus> JniAudioFocus::Create(JNIEnv* env, jobject bridge,
                                                     HeldHandler onHeld, DispatchQueue* queue) {
    if (bridge == nullptr) return nullptr;
    LocalFrame frame(env, 2);
    if (!frame.ok()) return nullptr;
    jmethodID setHandle = env->GetMethodID(env->GetObjectClass(bridge), "setNativeHandle", "(J)V");
    if (TakeException(env, "AudioFocusBridge.setNativeHandle lookup")) return nullptr;
    return std::unique_ptr<JniAudioFocus>(
        new JniAudioFocus(env, bridge, setHandle, std::move(onHeld), queue));
}

JniAudioFocus::JniAudioFocus(JNIEnv* env, jobject bridge, jmethodID setNativeHandle,
                             HeldHandler onHeld, DispatchQueue* queue)
    : bridge_(env, bridge),
      setNativeHandle_(setNativeHandle),
      shared_(std::make_shared<Shared>(std::move(onHeld))) {
    // Set before Add publishes Shared to other threads, and Add comes before Java is told the
    // number.
    shared_->queue = queue;
    handle_ = BridgeHandles<Shared>::Instance().Add(shared_);
    TellHandle(bridge_.get(), setNativeHandle_, handle_, "AudioFocusBridge.setNativeHandle");
}

JniAudioFocus::~JniAudioFocus() {
    // Removed first, so a focus change arriving during the teardown finds no bridge.
    BridgeHandles<Shared>::Instance().Remove(handle_);
    TellHandle(bridge_.get(), setNativeHandle_, 0, "AudioFocusBridge.setNativeHandle");
}

void JniAudioFocus::SetMainQueue(DispatchQueue* queue) {
    SetQueue<Shared>(handle_, queue);
}

void JniAudioFocus::FromJava(jlong handle, int focusChange) {
    const std::optional<bool> held = HeldFor(focusChange);
    // Values outside both ranges, such as 0, leave the current hold as it is.
    if (!held) return;
    PostFromJava<Shared>(handle, "audio focus", [held = *held](Shared& s) {
        // The hold starts as false, so a gain that comes first is silent. The changes -2, -3, 1
        // call the handler with true, not at all, then with false.
        if (held == s.held) return;
        s.held = held;
        if (s.onHeld) s.onHeld(held);
    });
}

}  // namespace engine::jni
