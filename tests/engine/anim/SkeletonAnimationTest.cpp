// The skeleton component: bone objects, posing from the scene's clock, and where it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/SpriteFolder.h"

using namespace engine;

namespace {

constexpr std::int64_t kStepMicros = 10'000;

// An arm bone half a unit right of the root, turned a quarter up; a white square on it, half a
// unit further along the arm and tinted green. "down" turns the arm a quarter down over 1 s
// and tints the square red.
SkeletonData ArmSkeleton() {
    return ParseSkeletonData(R"({
      "skeleton": "arm",
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 0.5, "rotation": 90}],
      "attachments": [{"name": "hand", "bone": "arm", "sprite": "white", "width": 20,
                       "height": 20, "x": 0.5, "color": "#00ff00", "order": 3}],
      "animations": [{"name": "down", "duration": 1, "timelines": [
        {"bone": "arm", "property": "rotate",
         "keys": [{"time": 0, "angle": 90}, {"time": 1, "angle": -90}]},
        {"attachment": "hand", "property": "color", "keys": [{"time": 0, "color": "#ff0000"}]}]}]
    })",
                             "arm.json");
}

// A 200 x 200 screen showing 2 x 2 units: 100 pixels a unit, the origin at pixel (100, 100).
class SkeletonSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.SetScreenSize(200, 200);
        GameObject& o = scene.CreateGameObject("camera");
        o.transform().SetPosition({0, 0, -10});
        cam = &o.AddComponent<Camera>([](Camera& c) {
            c.orthographicSize = 1;
            c.backgroundColor = Color(0, 0, 0, 1);
        });
        GameObject& ch = scene.CreateGameObject("character");
        skeleton =
            &ch.AddComponent<SkeletonAnimation>([](SkeletonAnimation& s) { s.sortingOrder = 100; });
        skeleton->SetSkeletonData(&data);
    }
    void Seconds(float s) {
        const int steps = static_cast<int>(std::lround(s * 1e6f / kStepMicros));
        for (int i = 0; i < steps; ++i)
            scene.Tick(kStepMicros);
    }

    SkeletonData data = ArmSkeleton();
    HeadlessPlatform platform;
    Scene scene{&platform};
    Camera* cam = nullptr;
    SkeletonAnimation* skeleton = nullptr;
};

TEST_F(SkeletonSceneTest, BonesAreChildObjectsInTheTreeWithTheAttachmentInTheSetupPose) {
    GameObject* arm = skeleton->FindBone("arm");
    ASSERT_NE(arm, nullptr);
    GameObject* root = skeleton->FindBone("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().parent(), &skeleton->transform());
    EXPECT_EQ(arm->transform().parent(), &root->transform());
    EXPECT_EQ(skeleton->FindBone("leg"), nullptr);
    Transform* hand = arm->transform().Find("hand");
    ASSERT_NE(hand, nullptr);
    auto* r = hand->gameObject().GetComponent<SpriteRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sprite.name, "white");
    EXPECT_EQ(r->sortingOrder, 103);
    EXPECT_EQ(r->color, Color(0, 1, 0, 1));
    const Vector3 p = hand->position();
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
}

TEST_F(SkeletonSceneTest, TheGameClockPosesTheBonesAndReportsTheEnd) {
    int completions = 0;
    skeleton->SetAnimation(0, "down", false).Complete += [&](TrackEntry& e) {
        ++completions;
        EXPECT_EQ(e.animationName(), "down");
    };
    EXPECT_EQ(skeleton->currentAnimation(), "down");
    EXPECT_FALSE(skeleton->loop());
    Seconds(0.5f);
    EXPECT_NEAR(skeleton->FindBone("arm")->transform().localEulerZ(), 0, 1e-3f);
    Seconds(0.6f);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(skeleton->FindBone("arm")->transform().localEulerZ(), 270, 1e-3f);
    // Half speed: the same pass takes twice as long.
    skeleton->state().timeScale = 0.5f;
    skeleton->SetAnimation(0, "down", false);
    Seconds(1.0f);
    EXPECT_NEAR(skeleton->FindBone("arm")->transform().localEulerZ(), 0, 1e-3f);
    // An inactive character does not advance.
    skeleton->gameObject().SetActive(false);
    Seconds(1.0f);
    skeleton->gameObject().SetActive(true);
    EXPECT_NEAR(skeleton->FindBone("arm")->transform().localEulerZ(), 0, 1e-3f);
    skeleton->ClearTrack(0);
    EXPECT_EQ(skeleton->currentAnimation(), "");
}

// Paced at 20 poses a second: the pose changes on the grid's frames alone, each the pose an
// unpaced skeleton has then; a new animation shows at once; at rest it asks for no frames.
TEST_F(SkeletonSceneTest, APacedSkeletonPosesOnItsGridAndRestsWithoutAskingForFrames) {
    skeleton->SetPosesPerSecond(20);
    auto* hand = skeleton->FindBone("arm")->transform().Find("hand");
    EXPECT_TRUE(hand->gameObject().GetComponent<SpriteRenderer>()->paced);
    skeleton->SetAnimation(0, "down", false);
    scene.Tick(kStepMicros);
    const float angle = [&] { return skeleton->FindBone("arm")->transform().localEulerZ(); }();
    EXPECT_NEAR(angle, 90 - 180 * 0.01f, 1e-3f) << "a new animation shows at once";
    int poses = 0;
    float last = angle;
    for (int frame = 0; frame < 50; ++frame) {  // 0.5 s
        scene.Tick(kStepMicros);
        const float now = skeleton->FindBone("arm")->transform().localEulerZ();
        const double t = scene.time();  // the animation started at 0
        if (now != last) {
            ++poses;
            EXPECT_EQ(scene.timeMicros() % 50'000, 0) << "at " << scene.timeMicros();
            EXPECT_NEAR(now, std::fmod(360 + 90 - 180 * t, 360), 1e-2f);
        }
        last = now;
        EXPECT_EQ(scene.wantedFrameMicros(), (scene.timeMicros() / 50'000 + 1) * 50'000);
    }
    EXPECT_EQ(poses, 10);
    // It ends between grid points: that frame shows the last pose, then nothing is asked for.
    Seconds(0.6f);
    EXPECT_NEAR(skeleton->FindBone("arm")->transform().localEulerZ(), 270, 1e-3f);
    EXPECT_LT(scene.wantedFrameMicros(), 0);
}

::testing::AssertionResult IsColour(Rgba8 got, Rgba8 want) {
    auto off = [](int a, int b) { return std::abs(a - b) > 2; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(SkeletonSceneTest, ThePosedAttachmentDrawsWhereItsBonePutsIt) {
    testsupport::SpriteFolder sprites;
    sprites.Solid("white", {255, 255, 255, 255});
    OffscreenRenderer screen(200, 200, sprites.path());
    DrawList list;
    auto draw = [&] {
        BuildDrawList(scene, *cam, 200, 200, list);
        screen.Draw(list);
    };
    const Rgba8 black{0, 0, 0, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255};
    // Setup: the arm points up, so the hand is at world (0.5, 0.5): pixel (150, 50).
    draw();
    EXPECT_TRUE(IsColour(screen.PixelAt(150, 50), green));
    EXPECT_TRUE(IsColour(screen.PixelAt(150, 150), black));
    EXPECT_TRUE(IsColour(screen.PixelAt(100, 100), black));
    // At the end of "down" the arm points down: the hand is at (0.5, -0.5), tinted red.
    skeleton->SetAnimation(0, "down", false);
    Seconds(1.0f);
    draw();
    EXPECT_TRUE(IsColour(screen.PixelAt(150, 150), red));
    EXPECT_TRUE(IsColour(screen.PixelAt(150, 50), black));
    // Half way the arm points along +x: the hand is at (1, 0), the screen's right edge.
    skeleton->SetAnimation(0, "down", false);
    Seconds(0.5f);
    draw();
    EXPECT_TRUE(IsColour(screen.PixelAt(195, 100), red));
    EXPECT_TRUE(IsColour(screen.PixelAt(150, 150), black));
}

}  // namespace
