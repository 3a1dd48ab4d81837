// StandInAdSdk: the cards are kept under one lock; what they report is queued for the worker (or
// the host's scheduled run), which calls the game's callbacks in the order they were reported.
#include "engine/platform/StandInAdSdk.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

// A card's time is summed from frame steps: a second of 10 ms frames may come out a hair short.
constexpr double kSlack = 1e-9;

}  // namespace

// Every known name starts from the defaults and changes at most one setting. An unknown name gives
// nullopt instead of falling back to "card", so the caller can tell a mistyped name from a valid
// one.
std::optional<StandInAdSettings> StandInAdSettings::Named(std::string_view name) {
    StandInAdSettings s;
    s.name = std::string(name);
    if (name == "card") return s;
    if (name == "instant") {
        s.mode = Mode::Instant;
        return s;
    }
    if (name == "fail-init") {
        s.initFailure = Failure{7, "stand-in ads: initialisation refused"};
        return s;
    }
    if (name == "fail-show") {
        s.showFailure = Failure{3, "stand-in ads: no ad to show"};
        return s;
    }
    return std::nullopt;
}

StandInAdSdk::StandInAdSdk(StandInAdSettings settings, Scheduler scheduler)
    : settings_(std::move(settings)), scheduler_(std::move(scheduler)) {}

// Expiring alive_ turns scheduled runs still to come into no-ops. Setting stopping_ under the
// queue's lock makes Post refuse new work and the worker leave its loop, so the join waits for at
// most the callback already running.
StandInAdSdk::~StandInAdSdk() {
    alive_.reset();
    // Undelivered work is swapped out and destroyed when this function ends, outside the lock,
    // because destroying a callback also destroys whatever it captured.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(workMutex_);
        stopping_ = true;
        dropped.swap(work_);
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void StandInAdSdk::Initialize(AppContext, const std::string&, AdInitListener listener) {
    // The key is not kept: nothing here could show it.
    auto shared = std::make_shared<const AdInitListener>(std::move(listener));
    if (settings_.initFailure) {
        Post([shared, failure = *settings_.initFailure] {
            if (shared->onFailure) shared->onFailure(failure.code, failure.message);
        });
    } else {
        Post([shared] {
            if (shared->onSuccess) shared->onSuccess();
        });
    }
}

// A configured failure is tested first, so it wins over Instant mode. mutex_ is held while Post
// takes workMutex_, and that order must be kept; callbacks run with neither lock held, so one may
// request another ad.
void StandInAdSdk::ShowVideoAd(int, VideoAdCallbacks callbacks) {
    // Has to be read before the next line moves the callbacks away.
    const Kind kind = callbacks.rewarded ? Kind::Rewarded : Kind::Interstitial;
    auto shared = std::make_shared<const VideoAdCallbacks>(std::move(callbacks));
    std::lock_guard lock(mutex_);
    ++(kind == Kind::Rewarded ? counts_.rewardedRequests : counts_.interstitialRequests);
    if (settings_.showFailure) {
        ++counts_.failures;
        Post([shared, failure = *settings_.showFailure] {
            if (shared->showFailed) shared->showFailed(failure.code, failure.message);
        });
        return;
    }
    if (settings_.mode == StandInAdSettings::Mode::Instant) {
        ++counts_.shows;
        Deliver(shared, &VideoAdCallbacks::shown);
        Deliver(shared, &VideoAdCallbacks::completed);
        if (kind == Kind::Rewarded) {
            ++counts_.rewards;
            Deliver(shared, &VideoAdCallbacks::rewarded);
        }
        Deliver(shared, &VideoAdCallbacks::closed);
        return;
    }
    // Only the front card is shown: of two requests in a row the first reports shown now, the
    // second once the first has closed.
    cards_.push_back(Pending{nextSerial_++, kind, std::move(shared)});
    if (cards_.size() == 1) BecomeCurrent();
}

std::optional<StandInAdSdk::Card> StandInAdSdk::Current() const {
    std::lock_guard lock(mutex_);
    if (cards_.empty()) return std::nullopt;
    const Pending& p = cards_.front();
    Card c;
    c.serial = p.serial;
    c.kind = p.kind;
    // With the default settings, a rewarded card 1.5 s in has 3.5 s left and is already closable.
    // The clamp is needed because elapsed keeps growing after the end.
    c.secondsLeft = std::max(0.0, LengthOf(p.kind) - p.elapsed);
    c.closable = p.elapsed + kSlack >= settings_.closableAfterSeconds || p.finished;
    c.finished = p.finished;
    return c;
}

std::size_t StandInAdSdk::waiting() const {
    std::lock_guard lock(mutex_);
    return cards_.empty() ? 0 : cards_.size() - 1;
}

void StandInAdSdk::Advance(double seconds) {
    std::lock_guard lock(mutex_);
    AdvanceLocked(seconds);
}

void StandInAdSdk::Close() {
    std::lock_guard lock(mutex_);
    if (cards_.empty()) return;
    // The queued delivery holds its own share of the callbacks, so popping the card right after is
    // fine.
    Deliver(cards_.front().callbacks, &VideoAdCallbacks::closed);
    cards_.pop_front();
    if (!cards_.empty()) BecomeCurrent();
}

void StandInAdSdk::Finish() {
    std::lock_guard lock(mutex_);
    if (cards_.empty()) return;
    // Adding a full length reaches the end from any point: a 5 s card at 2 s goes to 7 s. A card
    // that had already finished reports nothing twice.
    AdvanceLocked(LengthOf(cards_.front().kind));
    Deliver(cards_.front().callbacks, &VideoAdCallbacks::closed);
    cards_.pop_front();
    if (!cards_.empty()) BecomeCurrent();
}

StandInAdSdk::Counts StandInAdSdk::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

double StandInAdSdk::LengthOf(Kind kind) const {
    // An interstitial has no separate length, so it completes at the moment it becomes closable.
    return kind == Kind::Rewarded ? settings_.rewardedSeconds : settings_.closableAfterSeconds;
}

void StandInAdSdk::BecomeCurrent() {
    ++counts_.shows;
    Deliver(cards_.front().callbacks, &VideoAdCallbacks::shown);
}

void StandInAdSdk::AdvanceLocked(double seconds) {
    if (cards_.empty() || seconds <= 0) return;
    Pending& p = cards_.front();
    p.elapsed += seconds;
    // The finished flag limits completed and rewarded to one report per card, although the clock
    // may go on running until the card is closed.
    if (p.finished || p.elapsed + kSlack < LengthOf(p.kind)) return;
    p.finished = true;
    Deliver(p.callbacks, &VideoAdCallbacks::completed);
    if (p.kind == Kind::Rewarded) {
        ++counts_.rewards;
        Deliver(p.callbacks, &VideoAdCallbacks::rewarded);
    }
}

void StandInAdSdk::Deliver(const std::shared_ptr<const VideoAdCallbacks>& callbacks, Member which) {
    Post([callbacks, which] {
        const std::function<void()>& f = (*callbacks).*which;
        if (f) f();
    });
}

void StandInAdSdk::Post(std::function<void()> work) {
    bool schedule = false;
    {
        std::lock_guard lock(workMutex_);
        if (stopping_) return;
        work_.push_back(std::move(work));
        if (scheduler_) {
            // One outstanding run is enough for the whole queue: three posts before it runs ask
            // the scheduler once.
            schedule = !drainScheduled_;
            drainScheduled_ = true;
        } else if (!worker_.joinable()) {
            // Started under the lock, so two first posts cannot both start a worker.
            worker_ = std::thread([this] { WorkerLoop(); });
        }
    }
    if (!scheduler_) {
        wake_.notify_one();
    } else if (schedule) {
        // Called with workMutex_ released but, for ad callbacks, with mutex_ still held, so the
        // scheduler must not run this inline.
        scheduler_([this, alive = std::weak_ptr<char>(alive_)] {
            if (!alive.expired()) Drain();
        });
    }
}

void StandInAdSdk::Drain() {
    std::unique_lock lock(workMutex_);
    if (busy_) return;  // a callback is being delivered further up this thread's stack
    // What a callback queues is delivered in the same run, after the callback returned.
    while (!work_.empty() && !stopping_) {
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        busy_ = true;
        lock.unlock();
        work();
        work = nullptr;
        lock.lock();
        busy_ = false;
    }
    // Cleared under the same lock that saw the queue empty, so a later Post schedules a new run
    // and no work is stranded.
    drainScheduled_ = false;
}

void StandInAdSdk::WorkerLoop() {
    std::unique_lock lock(workMutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        if (stopping_) break;
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        busy_ = true;
        lock.unlock();
        work();
        work = nullptr;  // what it holds goes here, outside the lock
        lock.lock();
        busy_ = false;
        // busy_ is cleared first, so a Flush woken here finds both of its conditions met.
        if (work_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

bool StandInAdSdk::OnWorkerThread() const {
    std::lock_guard lock(workMutex_);
    return worker_.joinable() && worker_.get_id() == std::this_thread::get_id();
}

void StandInAdSdk::Flush() {
    if (scheduler_) {
        Drain();
        return;
    }
    // The worker would be waiting for its own callback to return, which keeps busy_ set, so the
    // wait could not end.
    if (OnWorkerThread()) return;
    std::unique_lock lock(workMutex_);
    idle_.wait(lock, [this] { return stopping_ || (work_.empty() && !busy_); });
}

}  // namespace engine
