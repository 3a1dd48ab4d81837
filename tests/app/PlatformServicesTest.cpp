// The system's services as the app shell connects them (the seam Android's bridges plug into):
// installed before the start-up, insets arriving after it re-fit the view, audio focus folded
// into the sound's hold, everything let go before the scene goes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

#include "app/GameApp.h"
#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/Clock.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "game/puzzle/GameScaler.h"
#include "game/screens/toast/ToastManager.h"
#include "tests/support/StandInServices.h"

namespace {

constexpr int kWidth = 1080, kHeight = 2400;

class PlatformServicesTest : public ::testing::Test {
protected:
    PlatformServicesTest() : platform(PLUGBOARD_FIXTURE_ASSETS_DIR) {
        platform.SetScreenSize(kWidth, kHeight);
        app = std::make_unique<app::GameApp>(platform, &audio,
                                             std::make_unique<engine::FixedStepClock>(10'000),
                                             PLUGBOARD_FIXTURE_ASSETS_DIR, &services);
    }

    // The main camera's half height and place: what fitting the view sets.
    static std::array<float, 3> View() {
        const engine::Camera* cam = engine::Camera::main();
        if (cam == nullptr) return {};
        const engine::Vector3 p = cam->gameObject().transform().position();
        return {cam->orthographicSize, p.x, p.y};
    }

    engine::HeadlessPlatform platform;
    engine::HeadlessAudioDevice audio;
    testsupport::StandInServices services;
    std::shared_ptr<testsupport::StandInServices::Record> record = services.record();
    std::unique_ptr<app::GameApp> app;
};

TEST_F(PlatformServicesTest, ConnectedBeforeTheStartUpAndLetGoBeforeTheSceneGoes) {
    ASSERT_TRUE(app->Start());
    EXPECT_EQ(record->connects, 1);
    // The start-up initialised the services' ad SDK and took the toasts' activity from theirs.
    auto* ads = dynamic_cast<engine::RecordingAdSdk*>(&platform.Ads());
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->initializeCalls(), 1);
    ASSERT_NE(ToastManager::Instance(), nullptr);
    ToastManager::Instance()->ShowToast(
        "Niveau 3 d\xC3\xA9"
        "bloqu\xC3\xA9");
    EXPECT_EQ(record->toasts, std::vector<std::string>{"Niveau 3 d\xC3\xA9"
                                                       "bloqu\xC3\xA9"});
    EXPECT_TRUE(platform.recordedToasts().Take().empty());

    app->Frame();
    app->End();
    EXPECT_EQ(record->disconnects, 1);
    EXPECT_TRUE(record->sceneLiveAtDisconnect);
    EXPECT_FALSE(services.ReportInsets({1, 1, 1, 1}));
    // The platform's own again.
    EXPECT_EQ(&platform.Ads(), &platform.recordedAds());
    EXPECT_EQ(&platform.Toasts(), &platform.recordedToasts());
    app.reset();  // ended already: not again
    EXPECT_EQ(record->disconnects, 1);
}

// A phone's bars and cut-out arrive after the window (and change again): the frame that drains
// them fits the view to the new safe area, as a new screen size would be.
TEST_F(PlatformServicesTest, InsetsReportedAfterTheStartReFitTheView) {
    ASSERT_TRUE(app->Start());
    app->Frame();
    const std::array<float, 3> bare = View();
    for (const engine::SafeInsets insets :
         {engine::SafeInsets{110, 0, 60, 0}, engine::SafeInsets{160, 0, 90, 0}}) {
        SCOPED_TRACE(insets.top);
        const std::array<float, 3> before = View();
        ASSERT_TRUE(services.ReportInsets(insets));
        EXPECT_EQ(View(), before);  // not before the main thread drained it
        app->Frame();
        EXPECT_EQ(platform.SafeAreaInsets(), insets);
        const std::array<float, 3> fitted = View();
        EXPECT_NE(fitted, before);
        // What fitting the new screen afresh gives.
        app->ScreenResized(kWidth, kHeight);
        EXPECT_EQ(View(), fitted);
    }
    EXPECT_EQ(View()[0],
              GameScaler::OrthographicSizeFor(kWidth, kHeight, engine::SafeInsets{160, 0, 90, 0}));
    EXPECT_NE(View(), bare);
}

// Audio focus holds the sound alongside the background: coming back to the front while a call
// still has the focus keeps it held; the focus back lets it go.
TEST_F(PlatformServicesTest, AudioFocusHoldsTheSoundWithTheBackground) {
    ASSERT_TRUE(app->Start());
    app->Frame();
    ASSERT_FALSE(audio.held());
    ASSERT_TRUE(services.ReportFocus(true));
    EXPECT_FALSE(audio.held());  // seen on the main thread, with the frame
    app->Frame();
    EXPECT_TRUE(audio.held());

    app->OnAppEvent(engine::AppEvent::WillEnterBackground);
    app->OnAppEvent(engine::AppEvent::DidEnterForeground);
    app->Frame();
    EXPECT_TRUE(audio.held());
    ASSERT_TRUE(services.ReportFocus(false));
    app->Frame();
    EXPECT_FALSE(audio.held());

    // Held when the game ends: the device is left as it was found.
    ASSERT_TRUE(services.ReportFocus(true));
    app->Frame();
    ASSERT_TRUE(audio.held());
    app->End();
    EXPECT_FALSE(audio.held());
}

}  // namespace
