// The ad controller: the interstitial gate, rewarded videos and their main-thread hand-over, the
// SDK's texts, and initialisation, against a recording SDK answered by hand.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/ads/AdsManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/support/EventManager.h"

namespace {

// Each test builds a scene with one AdsManager on a headless platform, requests ads through it and
// then plays the SDK's part by calling the callbacks kept in the recorded request. Log lines
// collect in a buffer through a replaced sink, and reward events raise a static counter. Ticks
// move game time on, which reopens the interstitial gate and delivers rewards reported from
// another thread. The integer division gives 16,666 microseconds a frame, a little under a
// sixtieth of a second.
constexpr std::int64_t kFrame = 1'000'000 / 60;

class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so the previous one is kept and put back in TearDown.
        oldSink = engine::SetLogSink([this](engine::LogSeverity, std::string_view t) {
            // Needed because one test has the SDK answer from a worker thread, and that answer
            // logs on that thread.
            std::lock_guard lock(logMutex);
            lines.emplace_back(t);
        });
        scene = std::make_unique<engine::Scene>(&platform);
        ads = &scene->CreateGameObject("AdsManager").AddComponent<AdsManager>();
        EventManager::Add_Listener(GameConstManager::OnRewardedAdSuccessEvent,
                                   Listener::Of(&OnRewardEvent));
        // The counter is static and outlives each test's fixture, so it must start from zero here.
        rewardEvents = 0;
    }
    void TearDown() override {
        // The scene goes while the platform and the sink it uses still exist. In the test that has
        // already destroyed it, this does nothing.
        scene.reset();
        EventManager::To_Remove_All_Events();
        engine::SetLogSink(std::move(oldSink));
    }
    static void OnRewardEvent(const EventArgs&) { ++rewardEvents; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene->Tick(kFrame);
    }
    // The swap empties the buffer, so the next call returns only later lines. Tests also call it
    // and drop the result to discard start-up or request lines.
    std::vector<std::string> TakeLines() {
        std::lock_guard lock(logMutex);
        std::vector<std::string> taken;
        taken.swap(lines);
        return taken;
    }
    engine::RecordingAdSdk& sdk() { return platform.recordedAds(); }
    std::size_t interstitials() {
        return platform.recordedAds().requestCount(AdsManager::InterstitialAdsID);
    }

    // Declared before the scene, which keeps a pointer to it, so it is destroyed after the scene.
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Scene> scene;
    AdsManager* ads = nullptr;
    engine::LogSink oldSink;
    std::mutex logMutex;
    std::vector<std::string> lines;
    static inline int rewardEvents = 0;
};

TEST_F(AdsManagerTest, InterstitialsPassAtMostOncePerTwoSecondsOfGameTime) {
    ads->ShowInterstitial();
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_EQ(TakeLines(), (std::vector<std::string>{"Ready show interstitial ads!",
                                                     "call ShowFullScreenAd method"}));
    // False means the gate is locked: the request that passed has closed it.
    EXPECT_FALSE(ads->isShowInterstitialAd);

    // 1.98 s later: dropped without a word, and the lock is not extended by it.
    Frames(119);
    ads->ShowInterstitial();
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_TRUE(TakeLines().empty());
    Frames(2);  // past 2.0 s from the first request
    // 121 frames make 2.0166 s. With 120 it would be 1.99992 s, still short of the limit. The gate
    // reopens through ticks alone, before another request is made.
    EXPECT_TRUE(ads->isShowInterstitialAd);
    ads->ShowInterstitial();
    EXPECT_EQ(interstitials(), 2u);
    EXPECT_EQ(sdk().last()->placementId, 999000001);
}

TEST_F(AdsManagerTest, RewardedVideosIgnoreTheGateAndDoNotLockIt) {
    ads->ShowInterstitial();
    ads->ShowRewardedAd();
    ads->ShowRewardedAd();
    EXPECT_EQ(sdk().requestCount(AdsManager::RewardAdsID), 2u);
    EXPECT_EQ(sdk().last()->placementId, 999000000);
    Frames(121);
    ads->ShowInterstitial();
    EXPECT_EQ(interstitials(), 2u) << "the lock ran from the interstitial, not the videos";
}

TEST_F(AdsManagerTest, ARewardFromTheSdksThreadRunsTheActionThenOneEventOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    ads->ShowRewardedAd([&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        // On the first run both sides are 0, on the second both are 1. Had the event come first,
        // the counter would be one ahead.
        EXPECT_EQ(rewardEvents, static_cast<int>(order.size()))
            << "the action runs before the event";
        order.push_back("action");
    });
    auto request = sdk().last();
    // Joining ends the worker before the checks, so they are not a matter of timing and share no
    // data with a running thread.
    std::thread([request] { engine::RecordingAdSdk::WatchToEnd(*request); }).join();
    EXPECT_TRUE(order.empty()) << "nothing happens on the SDK's thread";
    EXPECT_EQ(rewardEvents, 0);
    Frames(1);
    EXPECT_EQ(order, std::vector<std::string>{"action"});
    EXPECT_EQ(rewardEvents, 1);
    Frames(3);
    EXPECT_EQ(rewardEvents, 1);

    // Reported twice: both run twice. Without an action the event still comes.
    request->callbacks.rewarded();
    // A reward reported on the main thread also takes effect through a tick.
    Frames(1);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(rewardEvents, 2);
    ads->ShowRewardedAd();
    sdk().last()->callbacks.rewarded();
    Frames(1);
    EXPECT_EQ(order.size(), 2u) << "a new request replaced the callback with none";
    EXPECT_EQ(rewardEvents, 3);
}

TEST_F(AdsManagerTest, ClosedEarlyOrFailedVideosGiveNothingAndLogTheirRequestsText) {
    // Three requests are open together and each keeps its own callbacks, so an early one can be
    // answered after later ones were made.
    ads->ShowRewardedAd();
    auto clickedFirst = sdk().last();
    ads->ShowRewardedAd();
    auto failing = sdk().last();
    ads->ShowRewardedAd();
    auto closedEarly = sdk().last();
    TakeLines();

    clickedFirst->callbacks.clicked();
    engine::RecordingAdSdk::FailToShow(*failing, 3, "no fill");
    failing->callbacks.closed();
    engine::RecordingAdSdk::CloseEarly(*closedEarly);
    // These ticks give a wrongly queued reward the chance to arrive; without them a count of zero
    // would prove little.
    Frames(2);
    EXPECT_EQ(rewardEvents, 0);
    // The click gives the first line, the failure and the close after it the next two, and the
    // early close the last two. A close repeats the text its own request last reported, so the
    // three requests do not mix.
    EXPECT_EQ(TakeLines(),
              (std::vector<std::string>{
                  "", "show reward video Ad failed,error code:3,error message:no fill.",
                  "show reward video Ad failed,error code:3,error message:no fill.",
                  "show reward video Ad success.", "show reward video Ad success."}));
}

TEST_F(AdsManagerTest, InterstitialCallbacksLogTheirTexts) {
    ads->ShowInterstitial();
    auto r = sdk().last();
    TakeLines();
    r->callbacks.shown();
    r->callbacks.clicked();
    r->callbacks.skipClicked();
    r->callbacks.completed();
    r->callbacks.closed();
    r->callbacks.showFailed(-2, "gone");
    // Skipping and completing write the same text, so the log alone cannot tell them apart.
    EXPECT_EQ(TakeLines(),
              (std::vector<std::string>{
                  "show full screen video Ad success.", "click full screen video Ad.",
                  "full screen video Ad show completed.", "full screen video Ad show completed.",
                  "full screen video Ad close",
                  "show full screen video Ad failed,error code:-2,error message:gone."}));
    EXPECT_FALSE(r->callbacks.rewarded) << "interstitials carry no reward callback";
}

TEST_F(AdsManagerTest, InitialisationReportsItsOutcomeAndRequestsGoOutRegardless) {
    ads->Initialized();
    EXPECT_EQ(sdk().initializeCalls(), 1);
    EXPECT_EQ(sdk().keyLength(), 12u);
    const engine::AdInitListener listener = sdk().initListener();
    TakeLines();
    // The outcome is logged on the calling thread, without waiting for a tick.
    std::thread([&] { listener.onFailure(7, "X"); }).join();
    EXPECT_FALSE(ads->IsSDKInited());
    EXPECT_EQ(TakeLines(), std::vector<std::string>{"init error result=7,msg=X"});
    ads->ShowInterstitial();
    ads->ShowRewardedAd();
    EXPECT_EQ(sdk().requests().size(), 2u);

    TakeLines();
    // The same listener is answered again after its failure, and the flag turns true within the
    // call.
    listener.onSuccess();
    EXPECT_TRUE(ads->IsSDKInited());
    // Success may log further lines, so only the first has a fixed text and the rest are just
    // searched for the key.
    const std::vector<std::string> after = TakeLines();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), "init success result= ok");
    for (const std::string& line : after)
        EXPECT_EQ(line.find(AdsManager::AppKey), std::string::npos) << "the key is never logged";
}

TEST_F(AdsManagerTest, CallbacksAfterTheControllerIsGoneReachNothing) {
    ads->Initialized();
    ads->ShowRewardedAd([] { FAIL() << "the scene is gone"; });
    auto request = sdk().last();
    const engine::AdInitListener listener = sdk().initListener();
    // This destroys the controller while the request and the listener copied above still hold
    // callbacks made for it. Those must find it gone and neither run the action nor raise the
    // event.
    scene.reset();
    engine::RecordingAdSdk::WatchToEnd(*request);
    listener.onSuccess();
    EXPECT_EQ(rewardEvents, 0);
}

}  // namespace
