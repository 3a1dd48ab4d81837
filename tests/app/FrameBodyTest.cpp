// The frame every front end runs: what ends it, the back action where a front end cannot close
// itself, the view following a resized screen, and when a picture counts as changed.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/FrameBody.h"
#include "engine/platform/AppEvent.h"
#include "engine/render/Camera.h"
#include "tests/app/RunnerFixture.h"

namespace {

class FrameBodyTest : public testsupport::RunnerFixture {
protected:
    // The shipped game at 540 x 960, past the splash and the first level's screen: on the
    // level select, where the back action asks to close the game.
    void OpenOnLevelSelect() {
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_ASSETS_DIR;
        o.width = 540;
        o.height = 960;
        Open(o);
        Play("wait 2500\nback\nwait 500\n");
        ASSERT_EQ(PlayOneDump("dump\n")["top"], "LevelView");
    }
};

TEST_F(FrameBodyTest, BackOnTheLevelSelectClosesAWindowButNotAPage) {
    OpenOnLevelSelect();
    app::GameApp& game = session->app();
    app::FrameBody page(game, /*mayClose=*/false);
    app::FrameBody window(game);
    const std::int64_t before = session->scene().frameCount();
    EXPECT_EQ(page.Run({.life = {}, .back = true, .quit = false}), app::FrameEnd::Go);
    EXPECT_TRUE(game.quitRequested());
    EXPECT_EQ(session->scene().frameCount(), before + 1) << "the page's frame ran";
    EXPECT_EQ(window.Run({}), app::FrameEnd::Quit);
    EXPECT_EQ(session->scene().frameCount(), before + 1) << "no frame once the window closes";
    EXPECT_TRUE(game.running()) << "ending is the front end's";
}

TEST_F(FrameBodyTest, TerminatingEndsTheGameBeforeAnyFrame) {
    OpenOnLevelSelect();
    app::FrameBody body(session->app());
    const std::vector<engine::AppEvent> life{engine::AppEvent::WillEnterBackground,
                                             engine::AppEvent::Terminating};
    EXPECT_EQ(body.Run({.life = life, .back = true, .quit = false}), app::FrameEnd::Ended);
    EXPECT_FALSE(session->app().running());
}

TEST_F(FrameBodyTest, TheViewFollowsAResizedScreenAfterTheHook) {
    OpenOnLevelSelect();
    app::FrameBody body(session->app());
    std::vector<std::pair<int, int>> hooked;
    const float fitted = engine::Camera::main()->orthographicSize;
    float atHook = -1;
    body.onResize = [&](int w, int h) {
        hooked.emplace_back(w, h);
        atHook = engine::Camera::main()->orthographicSize;
    };
    ASSERT_EQ(body.Run({}), app::FrameEnd::Go);
    EXPECT_TRUE(hooked.empty()) << "same size: no resize";
    // A 20:9 phone: a taller view than 9:16's.
    session->platform().SetScreenSize(1080, 2400);
    ASSERT_EQ(body.Run({}), app::FrameEnd::Go);
    ASSERT_EQ(hooked, (std::vector<std::pair<int, int>>{{1080, 2400}}));
    EXPECT_EQ(atHook, fitted) << "the hook comes before the view is fitted";
    EXPECT_GT(engine::Camera::main()->orthographicSize, fitted);
    body.Draw(false);
    EXPECT_EQ(body.list().width, 1080);
    EXPECT_EQ(body.list().height, 2400);
}

TEST_F(FrameBodyTest, APictureIsChangedWhenNewWhenDifferentOrWhenAskedToRedraw) {
    OpenOnLevelSelect();
    app::FrameBody body(session->app());
    const app::Picture first = body.Draw(false);
    EXPECT_TRUE(first.changed);
    EXPECT_FALSE(first.pacedOnly);
    body.Shown();
    EXPECT_EQ(body.presented(), 1);
    EXPECT_FALSE(body.Draw(false).changed) << "the same still screen";
    const app::Picture redraw = body.Draw(true);
    EXPECT_TRUE(redraw.changed);
    EXPECT_FALSE(redraw.pacedOnly) << "a lost window is drawn whole, not as paced motion";
    // The settings panel opening changes what is drawn.
    Play("click Settings\nwait 500\n");
    EXPECT_TRUE(body.Draw(false).changed);
}

}  // namespace
