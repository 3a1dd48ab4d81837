// The advertising SDK as the game sees it (Android: an outside library behind the Java bridge),
// and a recording stand-in whose requests tests answer by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// The SDK's outcome of initialisation: exactly one of the two is called, on any thread.
struct AdInitListener {
    std::function<void()> onSuccess;
    std::function<void(int code, const std::string& message)> onFailure;
};

// The course of one video ad, reported on any thread after the show call returned.
// `rewarded` is set for rewarded videos only.
struct VideoAdCallbacks {
    std::function<void()> shown;
    std::function<void(int code, const std::string& message)> showFailed;
    std::function<void()> clicked;
    std::function<void()> closed;
    std::function<void()> completed;
    std::function<void()> skipClicked;
    std::function<void()> rewarded;
};

class AdSdk {
public:
    // Opaque handles to Android objects (the host activity, its application context); 0 for none.
    using Activity = std::uintptr_t;
    using AppContext = std::uintptr_t;

    virtual ~AdSdk() = default;
    virtual Activity CurrentActivity() = 0;
    virtual AppContext ApplicationContext(Activity activity) = 0;
    // The key identifies the game to the ad network; implementations never log or show it.
    virtual void Initialize(AppContext context, const std::string& appKey,
                            AdInitListener listener) = 0;
    // Returns at once; the callbacks follow.
    virtual void ShowVideoAd(int placementId, VideoAdCallbacks callbacks) = 0;
};

// Keeps every request and answers none by itself: a test plays the SDK's part by calling the
// held callbacks (from any thread), or through the helpers below.
class RecordingAdSdk : public AdSdk {
public:
    struct Request {
        int placementId = 0;
        VideoAdCallbacks callbacks;
    };

    Activity CurrentActivity() override { return 1; }
    AppContext ApplicationContext(Activity activity) override { return activity; }
    void Initialize(AppContext, const std::string& appKey, AdInitListener listener) override {
        std::lock_guard lock(mutex_);
        ++initializeCalls_;
        keyLength_ = appKey.size();
        init_ = std::move(listener);
    }
    void ShowVideoAd(int placementId, VideoAdCallbacks callbacks) override {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::make_shared<Request>(Request{placementId, std::move(callbacks)}));
    }

    int initializeCalls() const {
        std::lock_guard lock(mutex_);
        return initializeCalls_;
    }
    std::size_t keyLength() const {
        std::lock_guard lock(mutex_);
        return keyLength_;
    }
    AdInitListener initListener() const {
        std::lock_guard lock(mutex_);
        return init_;
    }
    // Every show request so far, oldest first.
    std::vector<std::shared_ptr<Request>> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t requestCount(int placementId) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& r : requests_)
            if (r->placementId == placementId) ++n;
        return n;
    }
    // The newest request, or nullptr.
    std::shared_ptr<Request> last() const {
        std::lock_guard lock(mutex_);
        return requests_.empty() ? nullptr : requests_.back();
    }

    // A video watched to its end: shown, completed, rewarded (rewarded videos), closed.
    static void WatchToEnd(const Request& r) {
        Call(r.callbacks.shown);
        Call(r.callbacks.completed);
        Call(r.callbacks.rewarded);
        Call(r.callbacks.closed);
    }
    // Shown, then closed before the end: no reward.
    static void CloseEarly(const Request& r) {
        Call(r.callbacks.shown);
        Call(r.callbacks.closed);
    }
    static void FailToShow(const Request& r, int code, const std::string& message) {
        if (r.callbacks.showFailed) r.callbacks.showFailed(code, message);
    }

private:
    static void Call(const std::function<void()>& f) {
        if (f) f();
    }
    mutable std::mutex mutex_;
    int initializeCalls_ = 0;
    std::size_t keyLength_ = 0;
    AdInitListener init_;
    std::vector<std::shared_ptr<Request>> requests_;
};

}  // namespace engine
