// The stand-in ad SDK on its own: which thread reports (its worker, or the host's scheduled runs
// on a host without threads), the course of an interstitial and a rewarded card, waiting cards,
// the failure and instant settings, and a clean end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/StandInAdSdk.h"

namespace {

using engine::StandInAdSdk;
using engine::StandInAdSettings;

// Records what one request reports, and on which thread.
struct Course {
    // Guards said and threads: Note may run on the SDK's worker while the test thread is in Take.
    // The tests read threads directly, but after a Flush or a Turn has delivered what was pending.
    std::mutex mutex;
    std::vector<std::string> said;
    std::vector<std::thread::id> threads;

    // The callbacks capture this, so a Course has to stay alive until the SDK has delivered or
    // dropped them. Leaving rewarded unset is what makes a request an interstitial: the tests pass
    // the same id, 1, for both kinds and still expect different courses.
    engine::VideoAdCallbacks Callbacks(bool rewarded) {
        auto note = [this](std::string what) { return [this, what] { Note(what); }; };
        engine::VideoAdCallbacks c;
        c.shown = note("shown");
        c.showFailed = [this](int code, const std::string& m) {
            Note("failed " + std::to_string(code) + " " + m);
        };
        c.clicked = note("clicked");
        c.closed = note("closed");
        c.completed = note("completed");
        c.skipClicked = note("skip");
        if (rewarded) c.rewarded = note("rewarded");
        return c;
    }
    void Note(const std::string& what) {
        std::lock_guard lock(mutex);
        said.push_back(what);
        threads.push_back(std::this_thread::get_id());
    }
    // Empties said, so each check sees just what was reported since the previous Take. The thread
    // ids are left in place and keep adding up over the whole Course.
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        out.swap(said);
        return out;
    }
};

using Said = std::vector<std::string>;

// Dereferences the lookup's result without a check, so the name must be a known mode; an unknown
// one such as "cards" gives an empty result.
StandInAdSettings Named(const char* name) {
    return *StandInAdSettings::Named(name);
}

TEST(StandInAdSdkTest, EveryCallbackComesFromTheOneWorkerThread) {
    StandInAdSdk sdk;
    std::vector<std::thread::id> threads;
    std::mutex m;
    engine::AdInitListener listener;
    listener.onSuccess = [&] {
        std::lock_guard lock(m);
        threads.push_back(std::this_thread::get_id());
    };
    sdk.Initialize(sdk.ApplicationContext(sdk.CurrentActivity()), "123456789012", listener);
    Course a, b;
    sdk.ShowVideoAd(1, a.Callbacks(false));
    sdk.ShowVideoAd(2, b.Callbacks(true));
    // One call for each card: the second request waits while the first card shows, so the first
    // Finish ends a's card and lets b's show, and the second ends b's.
    sdk.Finish();
    sdk.Finish();
    // Waits for the worker to deliver what is queued; after it the ids can be read here without a
    // lock.
    sdk.Flush();
    EXPECT_EQ(a.Take(), (Said{"shown", "completed", "closed"}));
    EXPECT_EQ(b.Take(), (Said{"shown", "completed", "rewarded", "closed"}));
    threads.insert(threads.end(), a.threads.begin(), a.threads.end());
    threads.insert(threads.end(), b.threads.begin(), b.threads.end());
    // One initialisation report, three from the interstitial and four from the rewarded card make
    // eight.
    ASSERT_EQ(threads.size(), 8u);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    for (const std::thread::id& t : threads)
        EXPECT_EQ(t, threads.front());
}

TEST(StandInAdSdkTest, InitialisationReportsTheOutcomeTheSettingsAsk) {
    // Of the four modes only fail-init affects initialisation; fail-show still reports success
    // here and refuses later, when a card is asked for.
    for (const char* mode : {"card", "instant", "fail-show", "fail-init"}) {
        StandInAdSdk sdk(Named(mode));
        std::string outcome;
        engine::AdInitListener listener;
        listener.onSuccess = [&] { outcome = "ok"; };
        listener.onFailure = [&](int code, const std::string& m) {
            outcome = std::to_string(code) + " " + m;
        };
        sdk.Initialize(0, "123456789012", listener);
        // The outcome is written on the worker thread, so it may be read only after this.
        sdk.Flush();
        EXPECT_EQ(outcome, std::string(mode) == "fail-init"
                               ? "7 stand-in ads: initialisation refused"
                               : "ok")
            << mode;
    }
    EXPECT_FALSE(StandInAdSettings::Named("cards"));
    EXPECT_FALSE(StandInAdSettings::Named(""));
}

TEST(StandInAdSdkTest, AnInterstitialClosesAfterAMomentOfItsOwnTime) {
    StandInAdSdk sdk;
    Course c;
    sdk.ShowVideoAd(999000001, c.Callbacks(false));
    sdk.Flush();
    EXPECT_EQ(c.Take(), Said{"shown"});
    ASSERT_TRUE(sdk.Current());
    EXPECT_EQ(sdk.Current()->kind, StandInAdSdk::Kind::Interstitial);
    EXPECT_FALSE(sdk.Current()->closable);
    // The card's time moves by Advance, not by the clock, so the test needs no sleeping. The two
    // steps, 0.99 and then 1.01 in total, lie on either side of the one-second mark at which the
    // card becomes closable.
    sdk.Advance(0.99);
    EXPECT_FALSE(sdk.Current()->closable);
    sdk.Advance(0.02);
    EXPECT_TRUE(sdk.Current()->closable);
    sdk.Close();
    sdk.Flush();
    EXPECT_EQ(c.Take(), (Said{"completed", "closed"}));
    EXPECT_FALSE(sdk.Current());
    EXPECT_EQ(sdk.counts().interstitialRequests, 1);
    EXPECT_EQ(sdk.counts().shows, 1);
    EXPECT_EQ(sdk.counts().rewards, 0);
}

TEST(StandInAdSdkTest, ARewardedCardPaysOnceAtTheEndOfItsCountdownAndNotWhenClosedEarly) {
    StandInAdSdk sdk;
    Course early, full;
    sdk.ShowVideoAd(999000000, early.Callbacks(true));
    sdk.ShowVideoAd(999000000, full.Callbacks(true));
    // The countdown is five seconds, so 4.5 leaves 0.5. A rewarded card can already be closed at
    // this point, but closing it now reports neither completed nor rewarded.
    sdk.Advance(4.5);
    EXPECT_NEAR(sdk.Current()->secondsLeft, 0.5, 1e-9);
    EXPECT_TRUE(sdk.Current()->closable);
    EXPECT_EQ(sdk.waiting(), 1u);
    sdk.Close();  // half a second short
    sdk.Flush();
    EXPECT_EQ(early.Take(), (Said{"shown", "closed"}));
    EXPECT_EQ(full.Take(), Said{"shown"}) << "the waiting card shows once the first is closed";

    sdk.Advance(5.0);
    // Ten seconds have now passed on a five-second card: secondsLeft stops at 0 instead of going
    // negative, and the reward count stays at one.
    sdk.Advance(5.0);  // a finished card pays no more
    EXPECT_TRUE(sdk.Current()->finished);
    EXPECT_EQ(sdk.Current()->secondsLeft, 0);
    sdk.Close();
    sdk.Flush();
    EXPECT_EQ(full.Take(), (Said{"completed", "rewarded", "closed"}));
    EXPECT_EQ(sdk.counts().rewardedRequests, 2);
    EXPECT_EQ(sdk.counts().shows, 2);
    EXPECT_EQ(sdk.counts().rewards, 1);
}

TEST(StandInAdSdkTest, FailingAndInstantSettingsAnswerWithoutACard) {
    struct Case {
        const char* mode;
        bool rewarded;
        Said said;
    };
    const Case cases[] = {
        {"fail-show", true, {"failed 3 stand-in ads: no ad to show"}},
        {"fail-show", false, {"failed 3 stand-in ads: no ad to show"}},
        {"instant", true, {"shown", "completed", "rewarded", "closed"}},
        {"instant", false, {"shown", "completed", "closed"}},
    };
    for (const Case& k : cases) {
        StandInAdSdk sdk(Named(k.mode));
        Course c;
        sdk.ShowVideoAd(1, c.Callbacks(k.rewarded));
        // Checked before Flush, because these modes put up no card even while their reports are
        // still queued.
        EXPECT_FALSE(sdk.Current()) << k.mode;
        sdk.Flush();
        EXPECT_EQ(c.Take(), k.said) << k.mode << (k.rewarded ? " rewarded" : " interstitial");
        ASSERT_FALSE(c.threads.empty());
        // Even an immediate answer comes from the worker, not from inside ShowVideoAd on the
        // caller's thread.
        EXPECT_NE(c.threads.front(), std::this_thread::get_id()) << k.mode;
    }
}

TEST(StandInAdSdkTest, NoCallbackOnceItIsGoneWithCardsShowingAndCallbacksPending) {
    // These counters are declared outside the block because the callbacks hold references to them
    // and must find them alive until the SDK is destroyed. They are atomic because the worker
    // changes them while the test thread reads them.
    std::atomic<int> calls = 0;
    std::atomic<bool> gone = false;
    std::atomic<int> afterwards = 0;
    {
        StandInAdSdk sdk;
        engine::VideoAdCallbacks slow;
        // The first callback holds the worker while more pile up behind it.
        slow.shown = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++calls;
        };
        slow.closed = [&] {
            if (gone) ++afterwards;
            ++calls;
        };
        sdk.ShowVideoAd(1, slow);
        // Each round queues one more card and closes the one showing, which brings up the next.
        // After 50 rounds, 50 of the 51 cards are closed and the last is still up when the SDK is
        // destroyed.
        for (int i = 0; i < 50; ++i) {
            sdk.ShowVideoAd(1, slow);
            sdk.Close();
        }
        ASSERT_TRUE(sdk.Current());
    }
    gone = true;
    const int atEnd = calls;
    // Gives a late callback time to show itself: 50 ms is more than twice the 20 ms that one shown
    // callback takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls, atEnd);
    EXPECT_EQ(afterwards, 0);
    // Full delivery would be 51 shown and 50 closed, 101 calls, so a smaller count proves that the
    // destructor did not work through the queue.
    EXPECT_LT(atEnd, 101) << "what was pending is dropped, not delivered";
}

// A host's loop without threads: what the SDK schedules waits here until the loop's next turn.
struct HostLoop {
    std::vector<std::function<void()>> runs;
    // The returned function keeps a pointer to this loop, so the loop is declared before the SDK
    // that uses it and outlives it.
    StandInAdSdk::Scheduler Scheduler() {
        return [this](std::function<void()> run) { runs.push_back(std::move(run)); };
    }
    // Swaps the list out before running it: a run may schedule another, which would otherwise grow
    // the vector being iterated. Whatever is added this way waits for the next Turn.
    void Turn() {
        std::vector<std::function<void()>> now;
        now.swap(runs);
        for (auto& run : now)
            run();
    }
};

TEST(StandInAdSdkTest, WithASchedulerEveryAnswerComesOnALaterTurnOfTheHostsLoop) {
    struct Case {
        const char* mode;
        bool rewarded;
        bool close;  // the card is closed after it shows (card mode)
        Said said;
    };
    const Case cases[] = {
        {"instant", true, false, {"shown", "completed", "rewarded", "closed"}},
        {"instant", false, false, {"shown", "completed", "closed"}},
        {"fail-show", true, false, {"failed 3 stand-in ads: no ad to show"}},
        {"card", false, true, {"shown", "closed"}},
        {"card", true, true, {"shown", "closed"}},
    };
    for (const Case& k : cases) {
        const std::string name = std::string(k.mode) + (k.rewarded ? " rewarded" : " interstitial");
        HostLoop loop;
        StandInAdSdk sdk(Named(k.mode), loop.Scheduler());
        std::string init;
        engine::AdInitListener listener;
        listener.onSuccess = [&] { init = "ok"; };
        sdk.Initialize(0, "123456789012", listener);
        Course c;
        sdk.ShowVideoAd(1, c.Callbacks(k.rewarded));
        // Closed before any time has passed, so both kinds report shown and closed without
        // completed. Both reports are still queued at this point.
        if (k.close) sdk.Close();
        EXPECT_TRUE(c.Take().empty()) << name << ": nothing inside the calls";
        EXPECT_EQ(init, "") << name;
        // The SDK asks the host for a single run however much is queued: for the instant rewarded
        // case that one run delivers five callbacks, the initialisation and the card's four.
        ASSERT_EQ(loop.runs.size(), 1u) << name << ": one run for what was queued together";
        loop.Turn();
        EXPECT_EQ(init, "ok") << name;
        EXPECT_EQ(c.Take(), k.said) << name;
        // Without a worker the callbacks run on whichever thread turns the loop, here the test's
        // own.
        for (const std::thread::id& t : c.threads)
            EXPECT_EQ(t, std::this_thread::get_id()) << name;
        EXPECT_TRUE(loop.runs.empty()) << name;
    }
}

TEST(StandInAdSdkTest, WithASchedulerARequestFromACallbackIsAnsweredAfterTheCallbackReturns) {
    HostLoop loop;
    StandInAdSdk sdk(Named("instant"), loop.Scheduler());
    Course second;
    // True just while the body of first.closed is on the stack; the second request's shown records
    // its value, so a false there means the answer came after that body had returned.
    bool inside = false;
    std::vector<bool> answeredInside;
    engine::VideoAdCallbacks first;
    first.closed = [&] {
        inside = true;
        engine::VideoAdCallbacks next = second.Callbacks(false);
        // Replaces the recording callback, which is why second later lists completed and closed
        // but no shown.
        next.shown = [&] { answeredInside.push_back(inside); };
        sdk.ShowVideoAd(1, std::move(next));
        sdk.Flush();  // from a callback: delivers nothing beneath it
        inside = false;
    };
    sdk.ShowVideoAd(1, first);
    // One turn is enough for both requests: the run goes on to deliver what a callback queued
    // during it.
    loop.Turn();
    EXPECT_EQ(answeredInside, std::vector<bool>{false});
    EXPECT_EQ(second.Take(), (Said{"completed", "closed"})) << "in the same turn";

    // Flush delivers at once; a run scheduled for a gone SDK does nothing.
    Course flushed, dropped;
    sdk.ShowVideoAd(1, flushed.Callbacks(false));
    sdk.Flush();
    EXPECT_EQ(flushed.Take(), (Said{"shown", "completed", "closed"}));
    // Uses up any run still scheduled for the flushed request, so that the count of one below
    // belongs to the next SDK alone.
    loop.Turn();
    {
        // Destroyed before its turn comes, while its run stays in the loop's list. Turn still
        // calls that run, which must find out that the SDK is gone and deliver nothing.
        StandInAdSdk gone(Named("instant"), loop.Scheduler());
        gone.ShowVideoAd(1, dropped.Callbacks(false));
    }
    ASSERT_EQ(loop.runs.size(), 1u);
    loop.Turn();
    EXPECT_TRUE(dropped.Take().empty());
}

}  // namespace
