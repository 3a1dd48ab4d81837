// The four Java bridges of the host activity as the game's system services: the ad network and
// the toasts installed on the platform, the window insets into its safe area, audio focus into
// the sound's hold; each for as long as the scene lives.
#pragma once

#include <jni.h>

#include <memory>

#include "engine/platform/PlatformServices.h"
#include "engine/platform/android/Jni.h"
#include "engine/platform/android/JniAudioFocus.h"
#include "engine/platform/android/JniInsetsBridge.h"

namespace engine::jni {

// Over com.plugboard.game.PlugboardActivity's getters (see JniNatives.h for the bridges):
//     ToastBridge toastBridge()
//     InsetsBridge insetsBridge()
//     AudioFocusBridge audioFocusBridge()
//     AdNetworkBridge adNetworkBridge()   // null without a network: the stand-in card stays
class JniPlatformServices : public PlatformServices {
public:
    // Null for a null activity. A getter that is missing or throws is logged and its bridge left
    // out (the desktop's stand-in stays in its place); the bridges' natives are registered on
    // their own classes, so a mismatch with the Java side is logged here, at start.
    static std::unique_ptr<JniPlatformServices> Create(JNIEnv* env, jobject activity);

    // Attached for the call (the scene may be built on a thread of our own).
    void Connect(const ServiceTargets& targets) override;
    // Every bridge made in Connect goes, each telling Java it has no handle any more.
    void Disconnect(Platform& platform) override;

    // Which bridges the activity gave.
    bool hasToasts() const { return static_cast<bool>(toasts_); }
    bool hasInsets() const { return static_cast<bool>(insets_); }
    bool hasAudioFocus() const { return static_cast<bool>(focus_); }
    bool hasAdNetwork() const { return static_cast<bool>(ads_); }

private:
    JniPlatformServices() = default;

    GlobalRef toasts_, insets_, focus_, ads_;
    std::unique_ptr<JniInsetsBridge> insetsBridge_;
    std::unique_ptr<JniAudioFocus> focusBridge_;
    bool installedToasts_ = false, installedAds_ = false;
};

}  // namespace engine::jni
