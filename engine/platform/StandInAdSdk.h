// The advertising SDK of the desktop, the runner and the web page: a full-screen card stands in
// for the video. Every callback comes from the SDK's own worker thread, as a real SDK's would, or,
// on a host without threads (the page), from a later turn of the host's loop; never from inside
// the call that caused it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/platform/AdSdk.h"

namespace engine {

struct StandInAdSettings {
    struct Failure {
        int code = 0;
        std::string message;
    };
    enum class Mode {
        Card,     // a card shows on the screen until it is closed
        Instant,  // shown, completed, rewarded and closed at once, without a card (tests)
    };

    std::string name = "card";  // as the command line named it
    Mode mode = Mode::Card;
    std::optional<Failure> initFailure;  // set: initialisation reports this failure
    std::optional<Failure> showFailure;  // set: every show request reports this failure
    // An interstitial can be closed after this much of its card's time; a rewarded video pays
    // after its countdown (it can be closed early from the same moment, for nothing).
    double closableAfterSeconds = 1.0;
    double rewardedSeconds = 5.0;

    // The command line's names: "card", "instant", "fail-init", "fail-show"; none for others.
    static std::optional<StandInAdSettings> Named(std::string_view name);
    static constexpr const char* kNames = "card|instant|fail-init|fail-show";
};

class StandInAdSdk : public AdSdk {
public:
    // Rewarded requests are the ones that bring a rewarded callback.
    enum class Kind { Interstitial, Rewarded };
    // The card on the screen.
    struct Card {
        std::uint64_t serial = 0;  // tells one card from the next
        Kind kind = Kind::Interstitial;
        double secondsLeft = 0;  // of the countdown (rewarded) or until it can be closed
        bool closable = false;
        bool finished = false;  // played to its end (a rewarded one has paid)
    };
    struct Counts {
        int interstitialRequests = 0;
        int rewardedRequests = 0;
        int shows = 0;     // "shown" reported
        int rewards = 0;   // "rewarded" reported
        int failures = 0;  // "show failed" reported
    };

    // Runs `run` later on the thread that drives the game (never inside this call): how a host
    // without threads has the callbacks delivered instead of by a worker.
    using Scheduler = std::function<void(std::function<void()> run)>;

    // Without a scheduler the callbacks come from a worker thread started on first use.
    explicit StandInAdSdk(StandInAdSettings settings = {}, Scheduler scheduler = {});
    // Joins the worker; callbacks not yet delivered are dropped, none is made after this (a
    // scheduled run that comes later does nothing).
    ~StandInAdSdk() override;
    StandInAdSdk(const StandInAdSdk&) = delete;
    StandInAdSdk& operator=(const StandInAdSdk&) = delete;

    Activity CurrentActivity() override { return 1; }
    AppContext ApplicationContext(Activity activity) override { return activity; }
    void Initialize(AppContext context, const std::string& appKey,
                    AdInitListener listener) override;
    // A request while a card shows waits behind it.
    void ShowVideoAd(int placementId, VideoAdCallbacks callbacks) override;

    // The card and its clock, driven by the frame loop (any thread, but one at a time).
    std::optional<Card> Current() const;
    std::size_t waiting() const;
    // The current card's time moves on; at its end it reports completed (and rewarded).
    void Advance(double seconds);
    // The player closes the current card now (a rewarded one not yet finished pays nothing).
    void Close();
    // The current card plays to its end, then closes.
    void Finish();

    // Waits until the worker has delivered everything queued so far (with a scheduler: delivers
    // it now, on this thread). Not from a callback.
    void Flush();
    bool OnWorkerThread() const;

    Counts counts() const;
    const StandInAdSettings& settings() const { return settings_; }

private:
    struct Pending {
        std::uint64_t serial;
        Kind kind;
        std::shared_ptr<const VideoAdCallbacks> callbacks;
        double elapsed = 0;
        bool finished = false;
    };
    using Member = std::function<void()> VideoAdCallbacks::*;

    // Caller holds mutex_.
    void Deliver(const std::shared_ptr<const VideoAdCallbacks>& callbacks, Member which);
    void BecomeCurrent();
    void AdvanceLocked(double seconds);
    double LengthOf(Kind kind) const;

    void Post(std::function<void()> work);
    void WorkerLoop();
    // With a scheduler: delivers what is queued, on the calling thread.
    void Drain();

    const StandInAdSettings settings_;
    const Scheduler scheduler_;
    // Scheduled runs hold a weak view of it: one that comes after the SDK is gone does nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>();

    mutable std::mutex mutex_;   // the cards and the counts
    std::deque<Pending> cards_;  // front: the current card
    Counts counts_;
    std::uint64_t nextSerial_ = 1;

    mutable std::mutex workMutex_;  // the worker's queue
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool stopping_ = false;
    bool drainScheduled_ = false;
    std::thread worker_;
};

}  // namespace engine
