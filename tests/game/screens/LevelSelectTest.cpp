// The level select built from its template: the rows from the saved progress, which row it opens
// on, recycled rows, starting a level by a tap, and the settings panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIManager.h"
#include "game/screens/levelselect/LevelItem.h"
#include "game/screens/levelselect/LevelView.h"
#include "scene/ScreenTemplates.h"
#include "tests/support/GameHarness.h"
#include "tests/support/Shots.h"

namespace {

class LevelSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        screens.Build(*h.scene);
        h.Frames(1);
    }
    void TearDown() override {
        Singleton<ContextManager>::Destroy();
        Singleton<UIManager>::Destroy();
    }
    // The screen stack as the start-up makes it, then past the splash to the level select.
    LevelView& Open() {
        Singleton<UIManager>::Create();
        Singleton<ContextManager>::Create();
        Singleton<ContextManager>::Instance()->Push(std::make_unique<LevelViewContext>());
        h.Frames(40);  // the eased scroll (0.3 s) is stopped by the jump; the list settles
        engine::GameObject* screen =
            Singleton<UIManager>::Instance()->GetSingleUI(UIType::LevelView);
        return *screen->GetComponent<LevelView>();
    }
    ScrollView& List(LevelView& v) { return *v.scrollView; }
    LevelObject* Entry(LevelView& v, int levelIndex) {
        for (engine::ScrollCell* cell : List(v).ActiveCells()) {
            auto* item = static_cast<LevelItem*>(cell);
            for (auto& e : item->levelObjects)
                if (e->levelIndex == levelIndex) return e.get();
        }
        return nullptr;
    }
    // Where a control shows on the screen, bottom-left origin.
    engine::Vector2 ScreenPointOf(engine::GameObject& o) {
        engine::Canvas& canvas = *h.scene->FindObjectOfType<engine::Canvas>();
        const engine::CanvasFit fit =
            canvas.FitFor(h.platform.ScreenWidth(), h.platform.ScreenHeight());
        canvas.Layout(fit);
        const engine::Vector2 c = o.GetComponent<engine::RectTransform>()->canvasRect().center();
        return {fit.left + c.x * fit.scale, fit.bottom + c.y * fit.scale};
    }
    void Tap(engine::GameObject& o) {
        const engine::Vector2 p = ScreenPointOf(o);
        h.platform.Input().TouchDown(0, p);
        h.Frames(1);
        h.platform.Input().TouchUp(0, p);
        h.Frames(1);
    }
    // A pixel of an entry's tile, clear of its number.
    engine::Rgba8 TilePixel(const engine::OffscreenRenderer& r, LevelObject& entry) {
        const engine::Vector2 p = ScreenPointOf(entry.gameObject());
        return r.PixelAt(static_cast<int>(p.x) - 70, r.height() - static_cast<int>(p.y));
    }
    void Shoot(const std::string& name) {
        testsupport::ShootIfAsked(*h.scene, h.platform.ScreenWidth(), h.platform.ScreenHeight(),
                                  name);
    }

    // The shipped assets: the screens need their fonts and sprites.
    testsupport::GameHarness h{PLUGBOARD_ASSETS_DIR};
    scene::ScreenTemplates screens{h.data->assets()};
};

TEST_F(LevelSelectTest, AFirstRunOpensOnTheLastRowWithLevelOneCurrent) {
    LevelView& view = Open();
    Shoot("levels-first-run");
    EXPECT_EQ(view.items.size(), 13u);
    EXPECT_EQ(List(view).DataCount(), 13);
    EXPECT_EQ(List(view).ScrollPosition(), List(view).PositionFor(12, 0.5f));
    ASSERT_NE(Entry(view, 0), nullptr);
    EXPECT_EQ(Entry(view, 0)->state(), LevelObject::State::Current);
    for (int i = 1; i < 8; ++i) {
        if (LevelObject* e = Entry(view, i)) {
            EXPECT_EQ(e->state(), LevelObject::State::Locked) << i;
        }
    }
    // Only the rows in view and a margin exist.
    EXPECT_LT(List(view).createdCells(), 13);
    EXPECT_EQ(Entry(view, 48), nullptr) << "row 0 is far out of view";
}

TEST_F(LevelSelectTest, ProgressPicksTheCurrentLevelAndTheRowItOpensOn) {
    for (int won = 0; won < 5; ++won)
        h.saved().UnLockLevelData(won);
    h.game().now_Level_Index = h.game().max_Unlock_Index = 5;
    LevelView& view = Open();
    EXPECT_EQ(List(view).ScrollPosition(), List(view).PositionFor(11, 0.5f));
    EXPECT_EQ(List(view).context().SelectedIndex, 11);
    EXPECT_EQ(Entry(view, 5)->state(), LevelObject::State::Current);
    EXPECT_EQ(Entry(view, 4)->state(), LevelObject::State::Won);
    EXPECT_EQ(Entry(view, 6)->state(), LevelObject::State::Locked);

    // A tap on a won entry starts that level and shows the game screen.
    Tap(Entry(view, 1)->gameObject());
    EXPECT_EQ(h.game().now_Level_Index, 1);
    EXPECT_EQ(&Singleton<ContextManager>::Instance()->PeekOrNull()->ViewType(), &UIType::GameView);
    h.Millis(1000);
    ASSERT_NE(h.board().LevelInPlay(), nullptr);
    EXPECT_EQ(h.board().LevelInPlay()->levelIndex, 1);
}

TEST_F(LevelSelectTest, ALockedEntryTakesTheTapAndStartsNothing) {
    LevelView& view = Open();
    LevelObject* locked = Entry(view, 3);
    ASSERT_NE(locked, nullptr);
    Tap(locked->gameObject());
    EXPECT_EQ(&Singleton<ContextManager>::Instance()->PeekOrNull()->ViewType(), &UIType::LevelView);
    EXPECT_EQ(h.board().LevelInPlay(), nullptr);
}

TEST_F(LevelSelectTest, TheSettingsButtonOpensThePanelWhichPausesAndCloses) {
    LevelView& view = Open();
    engine::GameObject* settings = h.scene->Find("Settings");
    ASSERT_NE(settings, nullptr);
    Tap(*settings);
    ASSERT_TRUE(view.settingView->gameObject().activeSelf());
    EXPECT_TRUE(h.game().Is_Game_Paused);
    h.Frames(2);
    Shoot("levels-settings");
    Tap(*h.scene->Find("Close"));
    EXPECT_FALSE(view.settingView->gameObject().activeSelf());
    EXPECT_FALSE(h.game().Is_Game_Paused);
}

TEST_F(LevelSelectTest, MovingToTheSelectedRowAgainDoesNotRefreshTheRows) {
    LevelView& view = Open();
    LevelObject* first = Entry(view, 0);
    ASSERT_EQ(first->state(), LevelObject::State::Current);
    h.saved().UnLockLevelData(0);              // level 1 won behind the list's back
    List(view).JumpTo(12, Alignment::Middle);  // the row already selected: no refresh
    EXPECT_EQ(first->state(), LevelObject::State::Current);
    List(view).JumpTo(11, Alignment::Middle);  // another row: the rows in view are refreshed
    EXPECT_EQ(first->state(), LevelObject::State::Won);
    EXPECT_EQ(ScrollView::GetAlignment(Alignment::Upper), 0.0f);
    EXPECT_EQ(ScrollView::GetAlignment(Alignment::Middle), 0.5f);
    EXPECT_EQ(ScrollView::GetAlignment(Alignment::Lower), 1.0f);
}

TEST_F(LevelSelectTest, ARowTakesOnlyTheChildrenNamedLevelObjectOfItsFirstChild) {
    engine::GameObject& row = h.scene->CreateGameObject("Row");
    {
        engine::Scene::BuildBatch batch(*h.scene);
        engine::GameObject& entries = h.scene->CreateGameObject("Entries", &row.transform());
        for (const char* name : {"levelObject", "levelObject", "decoration", "levelObject"})
            h.scene->CreateGameObject(name, &entries.transform()).AddComponent<LevelObject>();
        row.AddComponent<LevelItem>();
    }
    EXPECT_EQ(row.GetComponent<LevelItem>()->levelObjects.size(), 3u);
}

// Nothing kept between frames shows a row as it was: a row whose entries change while a finger
// holds the list scrolled shows the change, drawn over the kept picture just as a renderer that
// has kept nothing draws it.
TEST_F(LevelSelectTest, ARowThatChangesWhileTheListIsHeldScrolledShowsItsNewLook) {
    LevelView& view = Open();
    const int w = h.platform.ScreenWidth(), ht = h.platform.ScreenHeight();
    engine::OffscreenRenderer kept(w, ht, PLUGBOARD_ASSETS_DIR);
    engine::DrawList list;
    auto draw = [&] {
        engine::BuildDrawList(*h.scene, *engine::Camera::main(), w, ht, list);
        kept.Draw(list);
    };
    const float start = List(view).ScrollPosition();
    const engine::Vector2 at = ScreenPointOf(List(view).gameObject());
    h.platform.Input().TouchDown(0, at);
    for (int k = 1; k <= 6; ++k) {
        h.platform.Input().TouchMove(0, {at.x, at.y + 25 * static_cast<float>(k)});
        h.Frames(1);
        draw();
    }
    ASSERT_NE(List(view).ScrollPosition(), start) << "the list did not scroll";
    LevelObject* first = Entry(view, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->state(), LevelObject::State::Current);
    const engine::Rgba8 before = TilePixel(kept, *first);

    // The row changes in a frame where the finger moves on.
    h.saved().UnLockLevelData(0);
    List(view).Refresh();
    h.platform.Input().TouchMove(0, {at.x, at.y + 175});
    h.Frames(1);
    draw();
    EXPECT_EQ(first->state(), LevelObject::State::Won);
    EXPECT_GT(kept.renderer().lastStats().fromCache, 0u) << "drawn over the kept picture";
    EXPECT_NE(TilePixel(kept, *first), before);
    engine::OffscreenRenderer fresh(w, ht, PLUGBOARD_ASSETS_DIR);
    fresh.Draw(list);
    int differing = 0;
    for (int yy = 0; yy < ht; ++yy)
        for (int xx = 0; xx < w; ++xx)
            differing += !(kept.PixelAt(xx, yy) == fresh.PixelAt(xx, yy));
    EXPECT_EQ(differing, 0);
    h.platform.Input().TouchUp(0, {at.x, at.y + 175});
}

}  // namespace
