// The mascot as the scene data builds it in the game: the controller's handle, and what makes it
// eat (a win, a tap) only while it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/SkeletonAnimatorController.h"
#include "game/support/EventManager.h"
#include "scene/Mascot.h"
#include "scene/TemplateParts.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Shots.h"

namespace {

using engine::Vector2;

class MascotTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Start();
        engine::GameObject& canvasObject = game.scene->CreateGameObject("Canvas");
        canvas = &canvasObject.AddComponent<engine::Canvas>(
            [](engine::Canvas& c) { c.defaultFont = scene::ui::kFont; });
        box = &mascots.Build(*game.scene, canvasObject, {0, 1}, {200, -300});
        character = box->transform()
                        .Find("Character")
                        ->gameObject()
                        .GetComponent<engine::SkeletonAnimation>();
        game.Frames(1);
        game.audio.ClearPlays();
    }
    void TearDown() override { game.Stop(); }
    // With PLUGBOARD_SHOTS_DIR set, the frame as the window would show it.
    void Shoot(const std::string& name) {
        testsupport::ShootIfAsked(*game.scene, 1080, 1920, name);
    }

    std::string animation() const { return character->currentAnimation(0); }
    int eatCues() const {
        const auto& plays = game.audio.plays();
        return static_cast<int>(std::count_if(plays.begin(), plays.end(),
                                              [](const auto& p) { return p.clip == "eat.wav"; }));
    }
    // The box's centre in screen points (bottom-left origin), as touches come.
    Vector2 Centre() {
        const engine::CanvasFit fit = canvas->FitFor(1080, 1920);
        canvas->Layout(fit);
        const Vector2 c = box->GetComponent<engine::RectTransform>()->canvasRect().center();
        return {fit.left + c.x * fit.scale, fit.bottom + c.y * fit.scale};
    }

    testsupport::GameHarness game{PLUGBOARD_ASSETS_DIR};
    scene::MascotBuilder mascots{game.data->assets()};
    engine::Canvas* canvas = nullptr;
    engine::GameObject* box = nullptr;
    engine::SkeletonAnimation* character = nullptr;
};

// The shipped skeleton stands, eats for one pass of "eat" at double speed on a win (with the
// "eat" cue), and stands again.
TEST_F(MascotTest, AWinMakesItEatOnceWithItsCue) {
    ASSERT_NE(game.game().skeleton_Animator_Controller_Object.get(), nullptr);
    EXPECT_EQ(game.game().skeleton_Animator_Controller_Object->skeletonAnimation.get(), character);
    EXPECT_EQ(animation(), "stand");
    Shoot("mascot-stand");

    EventManager::Trigger_Event("GAMEWIN");
    EXPECT_EQ(animation(), "eat");
    EXPECT_EQ(eatCues(), 1);
    const float pass = character->skeletonData()->FindAnimation("eat")->duration / 2;
    game.Millis(150);
    Shoot("mascot-eat-drop");
    game.Millis(200);
    Shoot("mascot-eat-chomp");
    game.Millis(static_cast<int>(pass * 1000) - 370);
    EXPECT_EQ(animation(), "eat");
    game.Millis(40);
    EXPECT_EQ(animation(), "stand");
    EXPECT_FLOAT_EQ(character->state().timeScale, 1);
}

TEST_F(MascotTest, ATapMakesItEat) {
    const Vector2 at = Centre();
    game.platform.Input().TouchDown(0, at);
    game.Frames(1);
    game.platform.Input().TouchUp(0, at);
    game.Frames(1);
    EXPECT_EQ(animation(), "eat");
    EXPECT_EQ(eatCues(), 1);
}

// Hidden, it hears no win; gone, a win reaches nothing of it.
TEST_F(MascotTest, OnlyAShownMascotHearsTheWin) {
    box->SetActive(false);
    EventManager::Trigger_Event("GAMEWIN");
    box->SetActive(true);
    EXPECT_EQ(animation(), "stand");
    EXPECT_EQ(eatCues(), 0);

    game.scene->DestroyImmediate(*box);
    EventManager::Trigger_Event("GAMEWIN");
    EXPECT_EQ(eatCues(), 0);
    EXPECT_EQ(game.game().skeleton_Animator_Controller_Object.get(), nullptr);
}

}  // namespace
