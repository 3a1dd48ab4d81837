// Toasts: the plain and formatted texts, call order, the shared builder, the activity.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/screens/toast/AndroidProcessData.h"
#include "game/screens/toast/ToastManager.h"

namespace {

// Remembers the activity each toast was handed with.
class ActivityBridge : public engine::ToastBridge {
public:
    // A value other than 0, which the tests below pass to mean that no activity is given.
    Activity CurrentActivity() override { return 42; }
    void Show(Activity a, std::string text, engine::ToastDuration d) override {
        shown.push_back({a, std::move(text), d});
    }
    struct Shown {
        Activity activity;
        std::string text;
        engine::ToastDuration duration;
    };
    std::vector<Shown> shown;
};

// Routes Toasts() to the recording bridge, so code that asks the platform for its bridge ends up
// in the shown list.
class BridgePlatform : public engine::HeadlessPlatform {
public:
    engine::ToastBridge& Toasts() override { return bridge; }
    ActivityBridge bridge;
};

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = std::make_unique<engine::Scene>(&platform);
        toasts = &scene->CreateGameObject("GameManager").AddComponent<ToastManager>();
        // Called by hand, and needed before any toast: this is where the manager takes the
        // activity that the first test expects to be 42.
        toasts->Initialized();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& s : platform.bridge.shown) {
            // Checked here so that each test reading the texts also checks that every toast was
            // short.
            EXPECT_EQ(s.duration, engine::ToastDuration::Short) << s.text;
            t.push_back(s.text);
        }
        return t;
    }

    // Declared before the scene, so it is destroyed after it; the scene was given a pointer to it.
    BridgePlatform platform;
    std::unique_ptr<engine::Scene> scene;
    ToastManager* toasts = nullptr;
};

TEST_F(ToastTest, PlainAndFormattedToastsShowTheirTextsInCallOrder) {
    EXPECT_EQ(ToastManager::Instance(), toasts);
    toasts->ShowToast("abc");
    toasts->ShowToastFormat("{0} of {1} levels", 3, 5);
    // The builder is shared between calls, so text left in it would turn up in front of the next
    // toast.
    EXPECT_EQ(ToastManager::toastBuilder, "");
    // The numbers choose the arguments, not their position: {1}{0} with "a" and "b" gives "ba".
    toasts->ShowToastFormat("{1}{0}", "a", "b");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "3 of 5 levels", "ba"}));
    for (const auto& s : platform.bridge.shown)
        EXPECT_EQ(s.activity, 42u) << "the activity Initialized took";
}

TEST_F(ToastTest, WithoutAnActivityTheBridgesCurrentOneIsTaken) {
    // An activity of 0 is replaced by the bridge's current one, 42, while the 7 below is passed on
    // as it is.
    AndroidProcessData::ToastStringShow("x", 0);
    AndroidProcessData::ToastShow("y", 7);
    ASSERT_EQ(platform.bridge.shown.size(), 2u);
    EXPECT_EQ(platform.bridge.shown[0].activity, 42u);
    EXPECT_EQ(platform.bridge.shown[1].activity, 7u);
}

TEST(RecordingToastBridgeTest, KeepsWhatWasShownUntilTaken) {
    engine::HeadlessPlatform platform;
    engine::Scene scene(&platform);
    AndroidProcessData::ToastStringShow("hello", 0);
    // Take hands over the recorded toasts and empties the record, so the second call finds
    // nothing.
    const auto shown = platform.recordedToasts().Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "hello");
    EXPECT_TRUE(platform.recordedToasts().Take().empty());
}

}  // namespace
