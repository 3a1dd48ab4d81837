// The ad SDK over the Java side's ad network bridge: calls go to Java, the network's callbacks
// come back on its own thread and are handed to the main thread through the dispatch queue.
#pragma once

#include <jni.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/core/DispatchQueue.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/android/Jni.h"

namespace engine::jni {

// What the Java bridge reports, in the order it reports it.
enum class AdEvent {
    Initialised,
    InitFailed,
    Shown,
    ShowFailed,
    Clicked,
    Completed,
    SkipClicked,
    Rewarded,
    Closed,
};

// com.plugboard.game.AdNetworkBridge (see JniNatives.h for every Java signature). Only made when
// a store build plugged a network into the Java side: without one the front end keeps the
// stand-in card, so a network is added without native changes.
class JniAdSdk : public AdSdk {
public:
    // Null for a null bridge, or one without the methods below (the error is logged).
    // `queue` as SetMainQueue.
    static std::unique_ptr<JniAdSdk> Create(JNIEnv* env, jobject bridge, DispatchQueue* queue);
    ~JniAdSdk() override;
    JniAdSdk(const JniAdSdk&) = delete;
    JniAdSdk& operator=(const JniAdSdk&) = delete;

    // The queue the callbacks are handed to; none (null) drops them with a warning. Set it while
    // the scene lives and clear it before the scene goes.
    void SetMainQueue(DispatchQueue* queue);

    // The game's calls, from the main thread. The Java side has the activity itself.
    Activity CurrentActivity() override;
    AppContext ApplicationContext(Activity activity) override { return activity; }
    // The key goes to Java and nowhere else (never logged).
    void Initialize(AppContext context, const std::string& appKey,
                    AdInitListener listener) override;
    // Callbacks name the request by placement: each goes to the oldest request of that placement
    // still open (closed or show-failed ends it). A reward is paid once per request, even when
    // the network reports it twice or after the close.
    void ShowVideoAd(int placementId, VideoAdCallbacks callbacks) override;

    // From a Java thread (the native methods): hands the event to the bridge's main thread.
    static void FromJava(jlong handle, AdEvent event, int placementId, int code,
                         std::string message);

    struct Shared;

private:
    JniAdSdk(JNIEnv* env, jobject bridge, jmethodID initialise, jmethodID showVideoAd,
             jmethodID setNativeHandle, DispatchQueue* queue);
    // Hands an answer of our own (Java threw) to the main thread like the network's own.
    void Report(AdEvent event, int placementId, int code, std::string message);

    GlobalRef bridge_;
    jmethodID initialise_;
    jmethodID showVideoAd_;
    jmethodID setNativeHandle_;
    std::shared_ptr<Shared> shared_;
    jlong handle_ = 0;
};

}  // namespace engine::jni
