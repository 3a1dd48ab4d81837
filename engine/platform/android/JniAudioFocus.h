// Audio focus from the Java side: another app's sound (a call, a navigation prompt) takes it and
// the game's music holds; it comes back and the music goes on. Handed to the main thread.
#pragma once

#include <jni.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/DispatchQueue.h"
#include "engine/platform/android/Jni.h"

namespace engine::jni {

// Android's AudioManager.AUDIOFOCUS_* value as a hold: any gain lets go, any loss (ducking
// included: the game has no quieter mode worth keeping) holds, anything else says nothing.
std::optional<bool> HeldFor(int focusChange);

// com.plugboard.game.AudioFocusBridge (see JniNatives.h for every Java signature).
class JniAudioFocus {
public:
    // Called on the main thread with the new hold, once per change (a second loss in a row says
    // nothing); the front end folds it into the audio device's SetHeld with its other holds.
    using HeldHandler = std::function<void(bool held)>;

    // Null for a null bridge, or one without setNativeHandle(long) (the error is logged).
    static std::unique_ptr<JniAudioFocus> Create(JNIEnv* env, jobject bridge, HeldHandler onHeld,
                                                 DispatchQueue* queue);
    ~JniAudioFocus();
    JniAudioFocus(const JniAudioFocus&) = delete;
    JniAudioFocus& operator=(const JniAudioFocus&) = delete;

    // As JniAdSdk::SetMainQueue.
    void SetMainQueue(DispatchQueue* queue);

    // From a Java thread (the native method), with the AUDIOFOCUS_* value.
    static void FromJava(jlong handle, int focusChange);

    struct Shared;

private:
    JniAudioFocus(JNIEnv* env, jobject bridge, jmethodID setNativeHandle, HeldHandler onHeld,
                  DispatchQueue* queue);

    GlobalRef bridge_;
    jmethodID setNativeHandle_;
    std::shared_ptr<Shared> shared_;
    jlong handle_ = 0;
};

}  // namespace engine::jni
