// AdsManager: every SDK message goes straight to the platform log (release builds too), and
// nothing but logging, a request's text and queueing for the main thread happens on the SDK's
// threads.
#include "game/ads/AdsManager.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdAppKey.h"
#include "game/puzzle/GameConstManager.h"
#include "game/support/EventManager.h"

const std::string AdsManager::AppKey = PLUGBOARD_AD_APP_KEY;

// The controller keeps the lasting strong reference in shared_ and SDK callbacks hold weak ones,
// so a late callback cannot keep this object in use for long. Close and PostToMain take the same
// mutex: once Close returns, no post is still using the queue and later ones do nothing.
class AdsManager::SdkShared {
public:
    explicit SdkShared(engine::DispatchQueue& queue) : queue_(&queue) {}
    // Any thread. Dropped once the controller is gone.
    void PostToMain(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        if (queue_ != nullptr) queue_->Post(std::move(work));
    }
    void Close() {
        std::lock_guard lock(mutex_);
        queue_ = nullptr;
    }
    std::atomic<bool> inited = false;

private:
    std::mutex mutex_;
    engine::DispatchQueue* queue_;
};

namespace {

void Log(const std::string& text) {
    engine::PlatformLog(engine::LogSeverity::Info, text);
}

// With "show reward video Ad", 5 and "timeout" this gives "show reward video Ad failed,error
// code:5,error message:timeout."
std::string FailureText(const char* what, int code, const std::string& message) {
    std::string text = what;
    text += " failed,error code:";
    text += std::to_string(code);
    text += ",error message:";
    text += message;
    text += '.';
    return text;
}

// One request's latest message, shared by that request's callbacks on the SDK's threads.
struct RequestRecord {
    // Logging happens inside the lock, so when two callbacks arrive on different threads the log
    // shows their messages in the order they were stored.
    void Store(std::string text) {
        std::lock_guard lock(mutex);
        messageString = std::move(text);
        Log(messageString);
    }
    void LogAgain() {
        std::lock_guard lock(mutex);
        Log(messageString);
    }
    std::mutex mutex;
    std::string messageString;
};

engine::Platform* ActivePlatform() {
    engine::Scene* scene = engine::Scene::Active();
    return scene != nullptr ? &scene->platform() : nullptr;
}

}  // namespace

AdsManager* AdsManager::Instance() {
    return instance.Get();
}

// Covers a controller destroyed without OnDestroy having run; closing a second time only sets the
// same null pointer again.
AdsManager::~AdsManager() {
    if (shared_) shared_->Close();
}

void AdsManager::OnDestroy() {
    if (shared_) shared_->Close();
    if (adsTimerCor.valid()) scene().scheduler().Stop(adsTimerCor);
    adsTimerCor = {};
}

// Created by whichever of Initialized and ShowRewardedAd comes first, and kept from then on.
// shared_ itself has no lock, so the SDK's callbacks capture a weak pointer instead of calling
// this.
AdsManager::SdkShared& AdsManager::Shared() {
    if (!shared_) shared_ = std::make_shared<SdkShared>(scene().dispatch());
    return *shared_;
}

// False also before Initialized has been called and while the SDK has not answered yet, not only
// after a failure.
bool AdsManager::IsSDKInited() const {
    return shared_ && shared_->inited.load();
}

engine::AdSdk::Activity AdsManager::GetCurrentActivity() {
    engine::Platform* platform = ActivePlatform();
    return platform != nullptr ? platform->Ads().CurrentActivity() : 0;
}

// 0 when no scene is active, as for the activity.
engine::AdSdk::AppContext AdsManager::GetApplicationContext() {
    engine::Platform* platform = ActivePlatform();
    return platform != nullptr ? platform->Ads().ApplicationContext(GetCurrentActivity()) : 0;
}

void AdsManager::Initialized() {
    // Called for its side effect: without it shared_ could still be null, the weak pointer below
    // would be empty and the outcome would never be recorded.
    Shared();
    std::weak_ptr<SdkShared> shared = shared_;
    engine::AdInitListener listener;
    listener.onSuccess = [shared] {
        Log("init success result= ok");
        if (auto s = shared.lock()) s->inited = true;
    };
    listener.onFailure = [shared](int code, const std::string& message) {
        std::string text = "init error result=";
        text += std::to_string(code);
        text += ",msg=";
        text += message;
        Log(text);
        if (auto s = shared.lock()) s->inited = false;
    };
    scene().platform().Ads().Initialize(GetApplicationContext(), AppKey, std::move(listener));
}

void AdsManager::ShowInterstitial() {
    // A request made while the gate is shut is dropped, not kept for later.
    if (!isShowInterstitialAd) return;
    Log("Ready show interstitial ads!");
    Log("call ShowFullScreenAd method");
    // Every callback of this request holds the record, so it lives until the SDK lets go of the
    // last of them, even if the controller is gone by then.
    auto record = std::make_shared<RequestRecord>();
    engine::VideoAdCallbacks callbacks;
    callbacks.shown = [record] { record->Store("show full screen video Ad success."); };
    callbacks.showFailed = [record](int code, const std::string& message) {
        record->Store(FailureText("show full screen video Ad", code, message));
    };
    callbacks.clicked = [record] { record->Store("click full screen video Ad."); };
    callbacks.closed = [record] { record->Store("full screen video Ad close"); };
    callbacks.completed = [record] { record->Store("full screen video Ad show completed."); };
    callbacks.skipClicked = [record] { record->Store("full screen video Ad show completed."); };
    scene().platform().Ads().ShowVideoAd(InterstitialAdsID, std::move(callbacks));
    // The gate is timed from the request, not from the ad's closing, and a request whose ad fails
    // to show shuts it as well.
    StartAdsTimer();
}

// An earlier timer is stopped first; left running, it would open the gate at its own end, before
// the new two seconds were over.
void AdsManager::StartAdsTimer() {
    if (adsTimerCor.valid()) {
        scene().scheduler().Stop(adsTimerCor);
        adsTimerCor = {};
    }
    adsTimerCor = StartCoroutine(InterstitialAdTimer());
}

engine::Routine AdsManager::InterstitialAdTimer() {
    isShowInterstitialAd = false;
    co_await engine::WaitForSeconds(2.0);
    isShowInterstitialAd = true;
}

void AdsManager::ShowRewardedAd(std::function<void()> showRewardAction) {
    auto record = std::make_shared<RequestRecord>();
    // There is one slot for all requests: a new request replaces the previous action, and a
    // request without an action clears it.
    OnRewardAdsSuccessfull = std::move(showRewardAction);
    Log("call ShowVideoAd method");
    // The hand-over is made once per request and queued again if the reward is reported again.
    Shared();
    std::weak_ptr<SdkShared> shared = shared_;
    engine::Handle<AdsManager> self = scene().HandleOf(*this);
    // Holds a handle instead of the controller itself, and resolves it only when the queued work
    // runs on the main thread, so a controller destroyed in between is skipped.
    auto handOver = std::make_shared<const std::function<void()>>([self] {
        if (AdsManager* ads = self.get()) ads->OnRewardAdsSuccess();
    });
    engine::VideoAdCallbacks callbacks;
    callbacks.shown = [record] { record->Store("show reward video Ad success."); };
    callbacks.showFailed = [record](int code, const std::string& message) {
        record->Store(FailureText("show reward video Ad", code, message));
    };
    // These callbacks repeat the record's last text instead of storing their own: after shown,
    // rewarded and closed, the log holds the success message once and "On Ad Reward" twice.
    callbacks.clicked = [record] { record->LogAgain(); };
    callbacks.closed = [record] { record->LogAgain(); };
    callbacks.completed = [record] { record->LogAgain(); };
    callbacks.skipClicked = [record] { record->LogAgain(); };
    callbacks.rewarded = [record, shared, handOver] {
        record->Store("On Ad Reward");
        // The pointed-to function is const, so each report queues a copy and the original stays
        // usable for the next one.
        if (auto s = shared.lock()) s->PostToMain(*handOver);
    };
    scene().platform().Ads().ShowVideoAd(RewardAdsID, std::move(callbacks));
}

// The action stays in its slot afterwards, so a reward reported twice runs it twice. The event is
// triggered after the action, and also when there is no action.
void AdsManager::OnRewardAdsSuccess() {
    // The action may replace itself (a new request from inside it): call a copy.
    if (OnRewardAdsSuccessfull) {
        auto action = OnRewardAdsSuccessfull;
        action();
    }
    EventManager::Trigger_Event(GameConstManager::OnRewardedAdSuccessEvent);
}
