// The mascot's stand/eat controller over the skeletal runtime, and testcircle's running time.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Material.h"
#include "game/effects/SkeletonAnimatorController.h"
#include "game/effects/testcircle.h"

namespace {

constexpr std::int64_t kFrame = 10'000;  // 0.01 s

// "stand" loops every second, one pass of "eat" lasts 0.6 s (0.3 s at double speed).
engine::SkeletonData MascotLike() {
    return engine::ParseSkeletonData(R"({
      "skeleton": "mascot",
      "bones": [{"name": "root"}, {"name": "body", "parent": "root"}],
      "attachments": [{"name": "body", "bone": "body", "sprite": "white", "width": 10,
                       "height": 10}],
      "animations": [
        {"name": "stand", "duration": 1, "timelines": [{"bone": "body", "property": "rotate",
          "keys": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}]},
        {"name": "eat", "duration": 0.6, "timelines": [{"bone": "body", "property": "scale",
          "keys": [{"time": 0, "x": 1, "y": 1}, {"time": 0.6, "x": 2, "y": 2}]}]}]
    })",
                                     "mascot.json");
}

class MascotAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject& o = scene.CreateGameObject("Mascot");
        skeleton = &o.AddComponent<engine::SkeletonAnimation>();
        skeleton->SetSkeletonData(&data);
        skeleton->SetAnimation(0, "stand", true);
        controller = &o.AddComponent<SkeletonAnimatorController>();
        scene.Tick(kFrame);  // starts the controller
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.Tick(kFrame);
    }
    std::string current() const { return skeleton->currentAnimation(0); }
    float timeScale() const { return skeleton->state().timeScale; }

    engine::SkeletonData data = MascotLike();
    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    engine::SkeletonAnimation* skeleton = nullptr;
    SkeletonAnimatorController* controller = nullptr;
};

TEST_F(MascotAnimationTest, StartFindsTheSkeletonAndSetsBothMixes) {
    EXPECT_EQ(controller->skeletonAnimation.get(), skeleton);
    ASSERT_EQ(controller->stateData, &skeleton->stateData());
    EXPECT_FLOAT_EQ(controller->stateData->GetMix("eat", "stand"), 0.5f);
    EXPECT_FLOAT_EQ(controller->stateData->GetMix("stand", "eat"), 0.5f);
}

// One pass of "eat" at double speed, then "stand" blends back in at normal speed and stays.
TEST_F(MascotAnimationTest, EatPlaysOncePassAtDoubleSpeedThenStandsAgain) {
    controller->Eat();
    EXPECT_EQ(current(), "eat");
    EXPECT_TRUE(skeleton->loop(0));
    EXPECT_FLOAT_EQ(timeScale(), 2);
    EXPECT_FLOAT_EQ(skeleton->state().GetCurrent(0)->mixDuration, 0.5f);

    Frames(29);  // 0.29 s: 0.58 s of the 0.6 s pass
    EXPECT_EQ(current(), "eat");
    EXPECT_FLOAT_EQ(timeScale(), 2);

    Frames(2);  // the pass ends
    EXPECT_EQ(current(), "stand");
    EXPECT_TRUE(skeleton->loop(0));
    EXPECT_FLOAT_EQ(timeScale(), 1);
    const engine::TrackEntry* stand = skeleton->state().GetCurrent(0);
    ASSERT_NE(stand->mixingFrom(), nullptr);
    EXPECT_EQ(stand->mixingFrom()->animationName(), "eat");
    EXPECT_FLOAT_EQ(stand->mixDuration, 0.5f);

    Frames(300);  // three seconds later: still standing, never eating again
    EXPECT_EQ(current(), "stand");
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_EQ(skeleton->state().GetCurrent(0), stand);
}

// A completed pass of "stand" (while standing or while eating) changes neither the track nor
// the speed.
TEST_F(MascotAnimationTest, StandCompletionChangesNothing) {
    const engine::TrackEntry* standing = skeleton->state().GetCurrent(0);
    Frames(150);  // "stand" completes a pass at 1 s
    EXPECT_EQ(skeleton->state().GetCurrent(0), standing);
    EXPECT_GT(standing->trackTime(), 1.0);
    EXPECT_FLOAT_EQ(timeScale(), 1);

    // A completion of "stand" arriving while eating.
    controller->Eat();
    engine::TrackEntry& eating = *skeleton->state().GetCurrent(0);
    engine::AnimationState spare(&data);
    controller->OnSkeletonAnimationComplete(spare.SetAnimation(0, "stand", true));
    EXPECT_EQ(skeleton->state().GetCurrent(0), &eating);
    EXPECT_FLOAT_EQ(timeScale(), 2);
}

// testcircle sends the sum of the frame times so far, every frame.
TEST(TestCircle, SendsTheSumOfFrameTimesEveryFrame) {
    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    engine::GameObject& o = scene.CreateGameObject("Ring");
    auto& material = o.AddComponent<engine::Material>();
    auto& circle =
        o.AddComponent<testcircle>([&](testcircle& t) { t.Material = scene.HandleOf(material); });
    // Uneven frames, 3 s in all: 100 of 10 ms, 50 of 20 ms, 100 of 10 ms.
    float sum = 0;
    int frame = 0;
    for (std::int64_t step : {10'000, 20'000, 10'000}) {
        const int n = step == 20'000 ? 50 : 100;
        for (int i = 0; i < n; ++i, ++frame) {
            scene.Tick(step);
            sum += scene.deltaTime();
            ASSERT_FLOAT_EQ(material.GetFloat("_InTime", -1), sum) << "frame " << frame;
        }
    }
    EXPECT_NEAR(material.GetFloat("_InTime"), 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(circle.timer, sum);
}

}  // namespace
