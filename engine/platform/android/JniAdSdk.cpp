// The ad SDK over Java: requests out, the network's callbacks back to the main thread in order.
#include "engine/platform/android/JniAdSdk.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/android/BridgeHandles.h"

namespace engine::jni {

// Sends ad requests to a Java bridge and matches the events that come back to the requests they
// belong to. Initialize and ShowVideoAd record the listener or request in Shared and then call
// Java. Events enter through FromJava with the bridge's handle, travel the main queue and end in
// Deliver, which picks the request by placement and calls the game. Failures to reach Java take
// the same queue. Only `queue` is shared between threads, under the handles' lock; the rest of
// Shared is touched on the main thread without one.
struct JniAdSdk::Shared : std::enable_shared_from_this<JniAdSdk::Shared> {
    struct Request {
        int placementId = 0;
        VideoAdCallbacks callbacks;
        bool shown = false;
        bool paid = false;
    };

    // Under the handles' lock.
    DispatchQueue* queue = nullptr;

    // The main thread's alone.
    AdInitListener init;
    // Starts true, so an initialisation event that arrives before Initialize was ever called is
    // ignored.
    bool initAnswered = true;
    std::deque<Request> open;
    // Per placement, the newest closed request that could still be paid: some networks report
    // the reward after the close.
    std::map<int, Request> closedUnpaid;

    void Deliver(AdEvent event, int placementId, int code, const std::string& message);
};

namespace {

using Handles = BridgeHandles<JniAdSdk::Shared>;

// Callbacks are optional, and calling an empty std::function would throw.
void Call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

void JniAdSdk::Shared::Deliver(AdEvent event, int placementId, int code,
                               const std::string& message) {
    if (event == AdEvent::Initialised || event == AdEvent::InitFailed) {
        if (initAnswered) return;  // exactly one answer per initialisation
        initAnswered = true;
        // Moved out before the call, so a listener may start another Initialize from inside its
        // answer without this code touching the new listener.
        const AdInitListener listener = std::move(init);
        if (event == AdEvent::Initialised) {
            Call(listener.onSuccess);
        } else if (listener.onFailure) {
            listener.onFailure(code, message);
        }
        return;
    }
    // Requests are appended at the back, so the first match is the oldest of the placement.
    auto it = open.begin();
    while (it != open.end() && it->placementId != placementId)
        ++it;
    // A reward before the next request of the placement showed belongs to the one closed.
    const bool late = event == AdEvent::Rewarded && closedUnpaid.contains(placementId) &&
                      (it == open.end() || !it->shown);
    // Say request A of placement 5 closed unpaid and B of placement 5 is open. A reward that comes
    // before B's Shown pays A; one that comes after it goes to B. Every other event goes to the
    // open request, shown or not.
    if (it == open.end() || late) {
        // A late reward for a request already closed, else a callback nobody asked for.
        auto closed = closedUnpaid.find(placementId);
        if (event == AdEvent::Rewarded && closed != closedUnpaid.end()) {
            // Taken out and erased before the call, so a second report of the same reward finds no
            // entry. A reward that matches neither an open nor a closed request is dropped without
            // a log line.
            const auto rewarded = std::move(closed->second.callbacks.rewarded);
            closedUnpaid.erase(closed);
            Call(rewarded);
        } else if (event != AdEvent::Rewarded) {
            PlatformLog(LogSeverity::Warning, "ad callback for placement " +
                                                  std::to_string(placementId) +
                                                  " without an open request: dropped");
        }
        return;
    }
    // Book-keeping first: a callback may ask for the next ad at once.
    Request& request = *it;
    switch (event) {
        case AdEvent::Shown:
            // Once this is set, a reward for the placement is no longer credited to an earlier
            // closed request.
            request.shown = true;
            Call(request.callbacks.shown);
            break;
        case AdEvent::Clicked:
            Call(request.callbacks.clicked);
            break;
        case AdEvent::Completed:
            Call(request.callbacks.completed);
            break;
        case AdEvent::SkipClicked:
            Call(request.callbacks.skipClicked);
            break;
        case AdEvent::Rewarded: {
            // The network may report a reward twice while the ad is open; only the first reaches
            // the game.
            if (request.paid) return;
            request.paid = true;
            const auto rewarded = request.callbacks.rewarded;
            Call(rewarded);
            break;
        }
        case AdEvent::ShowFailed: {
            // Moved out because the erase destroys the request. closedUnpaid is left alone: an
            // earlier request that closed unpaid can still get its late reward.
            const auto failed = std::move(request.callbacks.showFailed);
            open.erase(it);
            if (failed) failed(code, message);
            break;
        }
        case AdEvent::Closed: {
            Request done = std::move(request);
            open.erase(it);
            // A request closed without its reward replaces any earlier one waiting for the
            // placement. One that was paid, or has no reward callback, clears the wait instead, so
            // a repeated reward after the close pays nobody. The entry is a copy because `done` is
            // still needed for the closed callback.
            if (!done.paid && done.callbacks.rewarded) {
                closedUnpaid[placementId] = done;
            } else {
                closedUnpaid.erase(placementId);
            }
            Call(done.callbacks.closed);
            break;
        }
        case AdEvent::Initialised:
        case AdEvent::InitFailed:
            break;
    }
}

// Looks up all three methods before anything is registered, so a bridge lacking one leaves no
// handle behind. The method IDs stay valid because the global reference to the bridge keeps its
// class loaded.
std::unique_ptr<JniAdSdk> JniAdSdk::Create(JNIEnv* env, jobject bridge, DispatchQueue* queue) {
    if (bridge == nullptr) return nullptr;
    LocalFrame frame(env, 4);
    if (!frame.ok()) return nullptr;
    jclass type = env->GetObjectClass(bridge);
    jmethodID initialise = env->GetMethodID(type, "initialise", "(Ljava/lang/String;)V");
    if (TakeException(env, "AdNetworkBridge.initialise lookup")) return nullptr;
    jmethodID show = env->GetMethodID(type, "showVideoAd", "(I)V");
    if (TakeException(env, "AdNetworkBridge.showVideoAd lookup")) return nullptr;
    jmethodID setHandle = env->GetMethodID(type, "setNativeHandle", "(J)V");
    if (TakeException(env, "AdNetworkBridge.setNativeHandle lookup")) return nullptr;
    return std::unique_ptr<JniAdSdk>(new JniAdSdk(env, bridge, initialise, show, setHandle, queue));
}

JniAdSdk::JniAdSdk(JNIEnv* env, jobject bridge, jmethodID initialise, jmethodID showVideoAd,
                   jmethodID setNativeHandle, DispatchQueue* queue)
    : bridge_(env, bridge),
      initialise_(initialise),
      showVideoAd_(showVideoAd),
      setNativeHandle_(setNativeHandle),
      shared_(std::make_shared<Shared>()) {
    // The order matters: the queue is set while no other thread can see Shared, the handle exists
    // before Java learns it, and Java may call back as soon as TellHandle has passed it on.
    shared_->queue = queue;
    handle_ = Handles::Instance().Add(shared_);
    TellHandle(bridge_.get(), setNativeHandle_, handle_, "AdNetworkBridge.setNativeHandle");
}

JniAdSdk::~JniAdSdk() {
    // Gone from the handles first: a callback racing with this finds nothing.
    Handles::Instance().Remove(handle_);
    // The members outlive the destructor's body, so the bridge's global reference is still valid
    // for this call.
    TellHandle(bridge_.get(), setNativeHandle_, 0, "AdNetworkBridge.setNativeHandle");
}

void JniAdSdk::SetMainQueue(DispatchQueue* queue) {
    // The swap takes the lock that posting holds, so once this returns no Java thread is still
    // posting to the old queue. Work already in that queue stays there.
    SetQueue<Shared>(handle_, queue);
}

AdSdk::Activity JniAdSdk::CurrentActivity() {
    return reinterpret_cast<Activity>(bridge_.get());
}

void JniAdSdk::Initialize(AppContext, const std::string& appKey, AdInitListener listener) {
    shared_->init = std::move(listener);
    shared_->initAnswered = false;
    ScopedAttach attach;
    JNIEnv* env = attach.env();
    if (env == nullptr) {
        Report(AdEvent::InitFailed, 0, -1, "no Java VM for the ad network");
        return;
    }
    LocalFrame frame(env, 2);
    jstring key = ToJavaString(env, appKey);
    if (key == nullptr) {
        Report(AdEvent::InitFailed, 0, -1, "the app key could not be handed to Java");
        return;
    }
    env->CallVoidMethod(bridge_.get(), initialise_, key);
    // If the network had already reported an answer before it threw, that one is delivered first
    // and initAnswered discards this failure.
    if (TakeException(env, "AdNetworkBridge.initialise"))
        Report(AdEvent::InitFailed, 0, -1, "the ad network threw while starting");
}

void JniAdSdk::ShowVideoAd(int placementId, VideoAdCallbacks callbacks) {
    // Recorded before Java is called: the branch for a throw below relies on this request being
    // the last one in `open`.
    shared_->open.push_back({placementId, std::move(callbacks), false, false});
    ScopedAttach attach;
    JNIEnv* env = attach.env();
    if (env == nullptr) {
        Report(AdEvent::ShowFailed, placementId, -1, "no Java VM for the ad network");
        return;
    }
    env->CallVoidMethod(bridge_.get(), showVideoAd_, static_cast<jint>(placementId));
    if (TakeException(env, "AdNetworkBridge.showVideoAd")) {
        // This request, not an older one of the placement still on the screen.
        auto failed = std::move(shared_->open.back().callbacks.showFailed);
        shared_->open.pop_back();
        // The request is already gone from `open`, so its callback travels inside the work itself
        // instead of being looked up by placement. Without a main queue it is dropped with a
        // warning.
        PostFromJava<Shared>(handle_, "ad show failure", [failed = std::move(failed)](Shared&) {
            if (failed) failed(-1, "the ad network threw while showing");
        });
    }
}

void JniAdSdk::Report(AdEvent event, int placementId, int code, std::string message) {
    FromJava(handle_, event, placementId, code, std::move(message));
}

void JniAdSdk::FromJava(jlong handle, AdEvent event, int placementId, int code,
                        std::string message) {
    // Static and keyed by number, since the bridge object may be gone by now; the event is then
    // dropped.
    PostFromJava<Shared>(handle, "ad callback",
                         [event, placementId, code, message = std::move(message)](Shared& s) {
                             s.Deliver(event, placementId, code, message);
                         });
}

}  // namespace engine::jni
