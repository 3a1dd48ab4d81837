// The activity's bridges found once, then made and let go with each scene.
#include "engine/platform/android/JniPlatformServices.h"

#include "engine/core/Log.h"
#include "engine/platform/android/JniAdSdk.h"
#include "engine/platform/android/JniNatives.h"
#include "engine/platform/android/JniToastBridge.h"

namespace engine::jni {
namespace {

// The activity's bridge of that getter, as a global reference (none when missing or null).
GlobalRef Bridge(JNIEnv* env, jobject activity, jclass type, const char* getter,
                 const char* signature) {
    LocalFrame frame(env, 2);
    if (!frame.ok()) return {};
    jmethodID id = env->GetMethodID(type, getter, signature);
    if (TakeException(env, std::string("PlugboardActivity.") + getter + " lookup")) return {};
    jobject bridge = env->CallObjectMethod(activity, id);
    if (TakeException(env, std::string("PlugboardActivity.") + getter)) return {};
    return bridge != nullptr ? GlobalRef(env, bridge) : GlobalRef{};
}

jclass ClassOf(JNIEnv* env, const GlobalRef& object) {
    return object ? env->GetObjectClass(object.get()) : nullptr;
}

}  // namespace

std::unique_ptr<JniPlatformServices> JniPlatformServices::Create(JNIEnv* env, jobject activity) {
    if (activity == nullptr) return nullptr;
    LocalFrame frame(env, 8);
    if (!frame.ok()) return nullptr;
    std::unique_ptr<JniPlatformServices> s(new JniPlatformServices);
    jclass type = env->GetObjectClass(activity);
    s->toasts_ = Bridge(env, activity, type, "toastBridge", "()Lcom/plugboard/game/ToastBridge;");
    s->insets_ = Bridge(env, activity, type, "insetsBridge", "()Lcom/plugboard/game/InsetsBridge;");
    s->focus_ =
        Bridge(env, activity, type, "audioFocusBridge", "()Lcom/plugboard/game/AudioFocusBridge;");
    s->ads_ =
        Bridge(env, activity, type, "adNetworkBridge", "()Lcom/plugboard/game/AdNetworkBridge;");
    // Found by their exported names anyway; registering says at once when Java differs.
    RegisterBridgeNatives(env, ClassOf(env, s->ads_), ClassOf(env, s->insets_),
                          ClassOf(env, s->focus_));
    return s;
}

void JniPlatformServices::Connect(const ServiceTargets& targets) {
    ScopedAttach attach("plugboard-start");
    JNIEnv* env = attach.env();
    if (env == nullptr) {
        PlatformLog(LogSeverity::Error, "no JNIEnv for the Android bridges: the stand-ins stay");
        return;
    }
    if (auto toasts = JniToastBridge::Create(env, toasts_.get())) {
        targets.platform.SetToasts(std::move(toasts));
        installedToasts_ = true;
    }
    if (auto ads = JniAdSdk::Create(env, ads_.get(), &targets.mainQueue)) {
        targets.platform.SetAds(std::move(ads));
        installedAds_ = true;
    }
    // Java reports the current insets as soon as the bridge has its handle: the queue is set by
    // then, so the first report is not lost.
    insetsBridge_ =
        JniInsetsBridge::Create(env, insets_.get(), targets.platform, &targets.mainQueue);
    focusBridge_ = JniAudioFocus::Create(env, focus_.get(), targets.holdSound, &targets.mainQueue);
}

void JniPlatformServices::Disconnect(Platform& platform) {
    focusBridge_.reset();
    insetsBridge_.reset();
    if (installedAds_) platform.SetAds(nullptr);
    if (installedToasts_) platform.SetToasts(nullptr);
    installedAds_ = installedToasts_ = false;
}

}  // namespace engine::jni
