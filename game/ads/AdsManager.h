// The game's only contact with the advertising SDK: initialisation, interstitials behind a
// 2-second gate, and rewarded videos whose reward is announced on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/platform/AdSdk.h"

class AdsManager : public engine::Component {
public:
    // The live controller of the active scene (found and stored on first use), or nullptr.
    static AdsManager* Instance();

    // The application key comes with the build (12 decimal digits); it is never logged.
    static const std::string AppKey;
    static constexpr int RewardAdsID = 999000000;
    static constexpr int InterstitialAdsID = 999000001;

    // The outcome of initialisation, set from the SDK's thread; no request waits for it.
    bool IsSDKInited() const;
    std::function<void()> OnRewardAdsSuccessfull;
    bool isShowInterstitialAd = true;
    engine::RoutineHandle adsTimerCor;

    // Called once by the game controller at start-up.
    void Initialized();
    void ShowInterstitial();
    void ShowRewardedAd(std::function<void()> showRewardAction = nullptr);

    static engine::AdSdk::Activity GetCurrentActivity();
    static engine::AdSdk::AppContext GetApplicationContext();

    ~AdsManager() override;

protected:
    void OnDestroy() override;

private:
    // What the SDK's callbacks may reach from their threads: the initialisation flag, and the
    // scene's dispatch queue while the controller lives (nothing after).
    class SdkShared;

    void OnRewardAdsSuccess();
    void StartAdsTimer();
    engine::Routine InterstitialAdTimer();
    SdkShared& Shared();

    std::shared_ptr<SdkShared> shared_;
    static inline engine::InstanceSlot<AdsManager> instance;
};
