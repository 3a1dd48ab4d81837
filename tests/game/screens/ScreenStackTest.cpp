// The screen stack and cache: identities, hook orders, one instance per screen, a missing
// template, a destroyed instance made again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/screens/BaseView.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIManager.h"

namespace {

// What the hooks saw, with whether the screen was active at that moment.
std::vector<std::string> calls;

// Stands in for the real view on every screen the templates make. Each hook adds one entry of the
// form "LevelView pause shown" to calls, so comparing one list checks the screen, the hook, the
// order and the moment the active flag changed.
class RecordingView : public BaseView {
public:
    void OnEnter(BaseContext& c) override {
        // Noted before the base hook runs, so the entry gives the active flag as the stack left
        // it, whatever the base hook then does.
        Note("enter", c);
        BaseView::OnEnter(c);
    }
    void OnExit(BaseContext& c) override { Note("exit", c); }
    void OnPause(BaseContext& c) override { Note("pause", c); }
    void OnResume(BaseContext& c) override { Note("resume", c); }

private:
    void Note(const char* hook, BaseContext& c) {
        // activeSelf is read while the hook runs, so "pause shown" proves that the hook came
        // before the hiding, and "resume hidden" that it came before the showing.
        calls.push_back(c.ViewType().Name + " " + hook +
                        (gameObject().activeSelf() ? " shown" : " hidden"));
    }
};

class ScreenStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list lives at namespace scope and outlasts each fixture. It is emptied before the
        // managers are made, because making the stack already records an entry.
        calls.clear();
        // Installed before the managers exist, so that lines logged while they are made land in
        // log. The lambda holds this, so the old sink has to be back before the fixture goes away.
        old_ = engine::SetLogSink(
            [this](engine::LogSeverity, std::string_view t) { log.emplace_back(t); });
        scene = std::make_unique<engine::Scene>(&platform);
        engine::GameObject& canvas = scene->CreateGameObject("Canvas");
        // A left-over child: the cache clears the canvas when it is made.
        scene->CreateGameObject("Leftover", &canvas.transform());
        auto& resources = scene->CreateGameObject("Resources").AddComponent<engine::Resources>();
        // Only these three screens get a template. ScoreWinView is left out, which gives the last
        // test its missing template.
        for (const UIType* t : {&UIType::LoadingWindow, &UIType::LevelView, &UIType::GameView}) {
            // Each template has its own allocation, so growth of the vector does not move the
            // object that was handed to Register.
            templates.push_back(std::make_unique<engine::Template>(
                t->Path, [](engine::Scene& s, engine::Transform* parent) -> engine::GameObject& {
                    // This name belongs to no screen. The tests look children up by screen name,
                    // so they pass only if the copy is renamed after it is made.
                    engine::GameObject& root = s.CreateGameObject("Template (copy)", parent);
                    // A depth other than zero lets a test tell a kept placement from one that was
                    // reset under the canvas.
                    root.transform().SetLocalPosition({0, 0, 5});
                    root.AddComponent<RecordingView>();
                    return root;
                }));
            resources.Register(t->Path, *templates.back());
        }
        scene->Tick(10'000);
        // The cache has to exist first, since making the stack enters the splash screen straight
        // away and that needs an object to show.
        Singleton<UIManager>::Create();
        Singleton<ContextManager>::Create();
    }
    void TearDown() override {
        // Undone in reverse order: the stack, then the cache, then the scene. The sink goes back
        // last, so anything logged on the way still reaches a live fixture.
        Singleton<ContextManager>::Destroy();
        Singleton<UIManager>::Destroy();
        scene.reset();
        engine::SetLogSink(std::move(old_));
    }

    // Instance() is null before Create and after Destroy, so this may be used only between SetUp
    // and TearDown.
    ContextManager& stack() { return *Singleton<ContextManager>::Instance(); }
    // Objects marked for destruction can still be listed as children. They are skipped, so the
    // cleared left-over does not count as a screen.
    std::vector<std::string> CanvasChildren() {
        std::vector<std::string> names;
        for (engine::Transform* c : scene->Find("Canvas")->transform().children())
            if (!c->gameObject().pendingDestroy()) names.push_back(c->gameObject().name());
        return names;
    }
    // Returns the first child with that name, or null if there is none. Callers dereference the
    // result at once, so they ask only for screens already made.
    engine::GameObject* Screen(const char* name) {
        for (engine::Transform* c : scene->Find("Canvas")->transform().children())
            if (c->gameObject().name() == name) return &c->gameObject();
        return nullptr;
    }

    engine::HeadlessPlatform platform{""};
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::unique_ptr<engine::Template>> templates;
    std::vector<std::string> log;
    engine::LogSink old_;
};

// A path without a slash, such as "Canvas", is its own name; "View/GameView" gives "GameView".
TEST(UITypeTest, NamesComeFromTheLastPartOfThePath) {
    EXPECT_EQ(UIType("Canvas").Name, "Canvas");
    EXPECT_EQ(UIType::GameView.Name, "GameView");
    EXPECT_EQ(UIType::LoadingWindow.ToString(), "path : View/LoadingWindow name : LoadingWindow");
    EXPECT_EQ(UIType::StarFailedView.Path, "View/StarFailedView");
    EXPECT_EQ(GameViewContext().ViewType().Path, "View/GameView");
}

TEST_F(ScreenStackTest, MakingTheStackShowsOnlyTheSplashAndLogsItsEnterLine) {
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadingWindow enter shown"}));
    EXPECT_EQ(stack().Depth(), 1u);
    // An exact list also shows that "Leftover" is gone and that a registered template alone does
    // not make its screen.
    EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"LoadingWindow"}));
    // The enter line is expected only in a development build; in any other build this part checks
    // nothing.
    if (engine::IsDevelopmentBuild()) {
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "path : View/LoadingWindow name : LoadingWindow on enter"),
                  log.end());
    }
    // The template's local placement is kept under the canvas.
    EXPECT_EQ(Screen("LoadingWindow")->transform().localPosition().z, 5);
}

TEST_F(ScreenStackTest, PushesPauseAndHideThenShowAndEnterEachScreenMadeOnce) {
    stack().Push(std::make_unique<LevelViewContext>());
    stack().Push(std::make_unique<GameViewContext>());
    stack().Push(std::make_unique<LevelViewContext>());
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadingWindow enter shown",
                                               "LoadingWindow pause shown", "LevelView enter shown",
                                               "LevelView pause shown", "GameView enter shown",
                                               "GameView pause shown", "LevelView enter shown"}));
    // The splash and three pushes make four records, yet the canvas holds three objects, because
    // both LevelView records share one.
    EXPECT_EQ(stack().Depth(), 4u);
    EXPECT_EQ(CanvasChildren(),
              (std::vector<std::string>{"LoadingWindow", "LevelView", "GameView"}));
    EXPECT_FALSE(Screen("LoadingWindow")->activeSelf());
    EXPECT_TRUE(Screen("LevelView")->activeSelf());
    EXPECT_FALSE(Screen("GameView")->activeSelf());

    // The screen on top pushed again: paused, then entered, and still shown.
    calls.clear();
    // Both records share one object here. Hiding has to come before showing; the other way round
    // the screen would end up hidden.
    stack().Push(std::make_unique<LevelViewContext>());
    EXPECT_EQ(calls, (std::vector<std::string>{"LevelView pause shown", "LevelView enter shown"}));
    EXPECT_TRUE(Screen("LevelView")->activeSelf());
}

TEST_F(ScreenStackTest, PopExitsAndHidesThenResumesTheScreenBelowBeforeShowingIt) {
    stack().Push(std::make_unique<LevelViewContext>());
    calls.clear();
    stack().Pop();
    // The leaving screen is still active in its exit hook, while the returning one is not yet
    // active in its resume hook. Entering differs: there the screen is already shown.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"LevelView exit shown", "LoadingWindow resume hidden"}));
    EXPECT_TRUE(Screen("LoadingWindow")->activeSelf());
    EXPECT_FALSE(Screen("LevelView")->activeSelf());

    calls.clear();
    stack().Pop();  // the last record: exited and hidden, nothing resumed
    EXPECT_EQ(calls, (std::vector<std::string>{"LoadingWindow exit shown"}));
    EXPECT_FALSE(Screen("LoadingWindow")->activeSelf());
    // Popping an empty stack calls no hook and leaves the top null.
    stack().Pop();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(stack().PeekOrNull(), nullptr);
}

TEST_F(ScreenStackTest, ADestroyedScreenIsMadeAgainAndAMissingTemplateIsNamed) {
    UIManager& cache = *Singleton<UIManager>::Instance();
    // The splash was made in SetUp, so this fetches the existing object, and the next call has to
    // return the same one.
    engine::GameObject* first = cache.GetSingleUI(UIType::LoadingWindow);
    EXPECT_EQ(cache.GetSingleUI(UIType::LoadingWindow), first);
    cache.DestroySingleUI(UIType::GameView);  // never made: nothing happens
    cache.DestroySingleUI(UIType::LoadingWindow);
    scene->Tick(10'000);
    engine::GameObject* again = cache.GetSingleUI(UIType::LoadingWindow);
    // Checked against null only, since a new object could be given the address of the destroyed
    // one.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(CanvasChildren(), (std::vector<std::string>{"LoadingWindow"}));

    // Emptied so that the last entry can only come from the request below.
    log.clear();
    EXPECT_EQ(cache.GetSingleUI(UIType::ScoreWinView), nullptr);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("View/ScoreWinView"), std::string::npos) << log.back();
    // Pushing it keeps the record; the screen below is paused and hidden all the same.
    const std::size_t depth = stack().Depth();
    stack().Push(std::make_unique<BaseContext>(UIType::ScoreWinView));
    EXPECT_EQ(stack().Depth(), depth + 1);
    // Addresses are compared, so the context has to refer to the shared constant and not to a copy
    // of it.
    EXPECT_EQ(&stack().PeekOrNull()->ViewType(), &UIType::ScoreWinView);
}

}  // namespace
