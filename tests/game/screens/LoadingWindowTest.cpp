// The splash: it plays the shipped splash animation once, then a first-time player goes
// straight into level 0 on the game screen and everyone else to the level select.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/platform/FolderAssets.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIManager.h"
#include "game/screens/loading/LoadingWindow.h"
#include "tests/support/GameHarness.h"

namespace {

// The test parameter is the saved first_Game_b flag, so the one test body runs for both kinds of
// player. SetUp registers the splash with its shipped skeleton and a bare BaseView for the other
// two screens, which is enough to see which screen is pushed without needing its art.
class LoadingWindowTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        h.Start();
        if (h.scene->Find("Canvas") == nullptr) h.scene->CreateGameObject("Canvas");
        auto& resources = h.scene->CreateGameObject("Resources").AddComponent<engine::Resources>();
        // Kept in a member because the splash template hands out its address each time it builds a
        // screen, long after SetUp has returned.
        splashData = engine::ReadSkeletonData(engine::FolderAssets(PLUGBOARD_ASSETS_DIR),
                                              "skeletons/splash.json");
        splash = std::make_unique<engine::Template>(
            "LoadingWindow", [this](engine::Scene & s, engine::Transform * parent) -> auto& {
                engine::GameObject& root = s.CreateGameObject("LoadingWindow", parent);
                auto& skeleton = root.AddComponent<engine::SkeletonAnimation>();
                skeleton.SetSkeletonData(&splashData);
                root.AddComponent<LoadingWindow>().Animation = s.HandleOf(skeleton);
                return root;
            });
        plain = std::make_unique<engine::Template>(
            "Screen", [](engine::Scene & s, engine::Transform * parent) -> auto& {
                engine::GameObject& root = s.CreateGameObject("Screen", parent);
                root.AddComponent<BaseView>();
                return root;
            });
        resources.Register(UIType::LoadingWindow.Path, *splash);
        resources.Register(UIType::LevelView.Path, *plain);
        resources.Register(UIType::GameView.Path, *plain);
        // The flag and the templates must be in place before the managers are created: the splash
        // is already on top of the stack when the test body begins.
        h.saved().first_Game_b = GetParam();
        Singleton<UIManager>::Create();
        Singleton<ContextManager>::Create();
    }
    void TearDown() override {
        // Destroyed in the reverse order of creation. Singletons outlive the fixture object, so
        // leaving them would carry this run's stack into the next parameter.
        Singleton<ContextManager>::Destroy();
        Singleton<UIManager>::Destroy();
    }
    // Compares names among the direct children of the canvas only and does not ask whether a child
    // is active.
    bool Loaded(const char* name) {
        for (engine::Transform* c : h.scene->Find("Canvas")->transform().children())
            if (c->gameObject().name() == name) return true;
        return false;
    }

    testsupport::GameHarness h;
    engine::SkeletonData splashData;
    std::unique_ptr<engine::Template> splash, plain;
};

TEST_P(LoadingWindowTest, TheSplashPlaysOnceThenLeadsToTheFirstGameOrTheLevelSelect) {
    ContextManager& stack = *Singleton<ContextManager>::Instance();
    ASSERT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::LoadingWindow);
    h.Frames(10);
    EXPECT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::LoadingWindow) << "still playing";
    h.Millis(4000);
    // The splash keeps its place under the new screen, so one push gives depth 2; a completion
    // handled twice would give 3.
    ASSERT_EQ(stack.Depth(), 2u) << "one push when the animation completed";
    if (GetParam()) {
        // Screen types are compared by address: ViewType must refer to the very UIType constant,
        // not to an equal copy.
        EXPECT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::GameView);
        ASSERT_NE(h.board().LevelInPlay(), nullptr);
        EXPECT_EQ(h.board().LevelInPlay()->levelIndex, 0);
        EXPECT_FALSE(Loaded("LevelView")) << "the level select is not loaded on a first run";
    } else {
        EXPECT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::LevelView);
        EXPECT_EQ(h.board().LevelInPlay(), nullptr);
    }
    EXPECT_FALSE(h.scene->Find("LoadingWindow")) << "the splash is hidden";
}

// Bool() runs the suite with false and then true, and the lambda turns the value into a readable
// test name suffix.
INSTANTIATE_TEST_SUITE_P(FirstRunAndLater, LoadingWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FirstRun" : "LaterRun"; });

}  // namespace
