// The app's life as a phone reports it, through the runner: a save that survives a kill in the
// background, the sound held there, a lost render device rebuilt to the same picture, and low
// memory that leaves the game looking and playing the same.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/save/GameDataManager.h"
#include "tests/app/RunnerFixture.h"
#include "tests/support/PipedRunner.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class AppLifeTest : public testsupport::RunnerFixture {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-life-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }

    // The shipped game at 540 x 960, past the splash: on the level select, with the guided game
    // done and saved in `dir`.
    void OpenLevelSelect() {
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_ASSETS_DIR;
        o.dataDir = dir;
        o.width = 540;
        o.height = 960;
        Open(o);
        GameDataManager::Instance()->UnLockLevelData(0);
        GameDataManager::Instance()->NoFirstGame();
        session->End();
        Open(o);
        Play("wait 2500\n");
    }
    json Dump(const std::string& script = "") { return Play(script + "dump\n").back(); }
    engine::DrawList List() {
        engine::DrawList list;
        const int w = session->platform().ScreenWidth(), h = session->platform().ScreenHeight();
        engine::BuildDrawList(session->scene(), *engine::Camera::main(), w, h, list);
        return list;
    }
    static std::vector<engine::Rgba8> Pixels(const engine::OffscreenRenderer& r) {
        std::vector<engine::Rgba8> px;
        px.reserve(static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()));
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                px.push_back(r.PixelAt(x, y));
        return px;
    }
    static std::size_t Differing(const std::vector<engine::Rgba8>& a,
                                 const std::vector<engine::Rgba8>& b) {
        if (a.size() != b.size()) return std::max(a.size(), b.size());
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            n += a[i] == b[i] ? 0 : 1;
        return n;
    }
    // A still frame as the screen shows it: drawn in full, then into the kept picture, then
    // from it.
    std::vector<engine::Rgba8> Shown(engine::OffscreenRenderer& r, const engine::DrawList& list) {
        for (int i = 0; i < 3; ++i)
            r.Draw(list);
        EXPECT_GT(r.renderer().lastStats().fromCache, 0u) << "no kept picture to lose";
        return Pixels(r);
    }
    // The frames after the loss, the first drawn in full: each the same as `before`.
    void ExpectSameFrames(engine::OffscreenRenderer& r, const engine::DrawList& list,
                          const std::vector<engine::Rgba8>& before) {
        for (int i = 0; i < 3; ++i) {
            r.Draw(list);
            if (i == 0) {
                EXPECT_EQ(r.renderer().lastStats().fromCache, 0u);
            }
            EXPECT_EQ(Differing(before, Pixels(r)), 0u) << "frame " << i << " after";
        }
        EXPECT_GT(r.renderer().lastStats().fromCache, 0u) << "the kept picture was not made again";
    }
    // The runner's own screenshots before and after `action`: the same PNG, byte for byte.
    void ScreenshotsAround(const std::string& action) {
        const fs::path a = dir / "before.png", b = dir / "after.png";
        // The first one has the labels' glyphs drawn into their atlases.
        Play("screenshot " + a.string() + "\nscreenshot " + a.string() + "\n" + action +
             "\nscreenshot " + b.string() + "\n");
        const std::string before = ReadAll(a);
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(before == ReadAll(b)) << action << " changed the runner's screenshot";
    }

    fs::path dir;
};

// Level 1 of the fixture set won, the app sent to the background, then killed outright: the
// saved file already holds the win.
TEST_F(AppLifeTest, BackgroundThenAKillLeavesTheWonLevelSaved) {
    // The moves are found, and checked to win, here; the killed runner makes the same ones
    // (the same screen, steps and level).
    const std::string opening = "start-level 0\nwait 700\n";
    const json start = PlayOneDump(opening + "dump\n");
    ASSERT_FALSE(start["pieces"].empty());
    std::string moves;
    for (std::size_t k = 0; k < start["pieces"].size(); ++k)
        moves += DragToSolution(start, static_cast<int>(k));
    const json won = PlayOneDump(moves + "wait 1000\ndump\n");
    ASSERT_EQ(won["progress"]["nowLevelIndex"], 1) << "the moves do not win level 1";
    session.reset();

    fs::create_directories(dir);
    testsupport::PipedRunner child(dir, PLUGBOARD_FIXTURE_ASSETS_DIR);
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(child.Send(opening + moves + "wait 1000\ndump\nbackground\ndump\n"));
    const json end = json::parse(child.Line(), nullptr, false);
    ASSERT_FALSE(end.is_discarded());
    ASSERT_EQ(end["progress"], won["progress"]);
    ASSERT_FALSE(child.Line().empty()) << "the runner ended before the background was played";
    ::kill(child.pid(), SIGKILL);
    const int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    engine::JsonFilePreferenceStore saved(dir);
    const json levels = json::parse(saved.GetString(GameDataManager::LEVELDATA), nullptr, false);
    ASSERT_TRUE(levels.is_object()) << ReadAll(dir / "prefs.json");
    ASSERT_FALSE(levels["levelDataList"].empty());
    EXPECT_EQ(levels["levelDataList"][0]["unlock"], true) << levels.dump();
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp")) << "a write was left half done";
}

TEST_F(AppLifeTest, TheBackgroundHoldsTheSoundAndSavesOnceUntilTheForeground) {
    engine::PreferenceStore& prefs = session->platform().Preferences();
    Play("start-level 0\nwait 200\n");
    ASSERT_EQ(prefs.GetString(GameDataManager::LEVELDATA), "");
    Play("background\n");
    EXPECT_NE(prefs.GetString(GameDataManager::LEVELDATA), "") << "not saved on the way out";
    EXPECT_TRUE(session->audio().held());
    EXPECT_TRUE(session->app().inBackground());
    // A second notice of the same is no second pause.
    prefs.SetString(GameDataManager::LEVELDATA, "");
    Play("background\nframes 3\n");
    EXPECT_EQ(prefs.GetString(GameDataManager::LEVELDATA), "");
    Play("foreground\n");
    EXPECT_FALSE(session->audio().held());
    EXPECT_FALSE(session->app().inBackground());
}

// The render device lost mid-level (every texture, the kept picture and the copies gone, the
// renderer itself made anew): the next frame is the one before, pixel for pixel.
TEST_F(AppLifeTest, ADeviceResetMidLevelDrawsTheNextFrameAsTheOneBefore) {
    OpenLevelSelect();
    Play("start-level 3\nwait 2500\n");
    engine::OffscreenRenderer r(540, 960, PLUGBOARD_ASSETS_DIR);
    const engine::DrawList list = List();
    const std::vector<engine::Rgba8> before = Shown(r, list);
    ASSERT_GT(r.renderer().loadedTextureCount(), 5u);
    r.ResetDevice();
    EXPECT_EQ(r.renderer().loadedTextureCount(), 0u);
    ExpectSameFrames(r, list, before);
    ScreenshotsAround("device-reset");
}

// Low memory on the level select and in the middle of a drag: what can be made again goes, the
// next frame looks the same and the drag goes on to place the piece.
TEST_F(AppLifeTest, LowMemoryOnTheLevelSelectAndMidDragLooksTheSameAndPlaysOn) {
    OpenLevelSelect();
    engine::OffscreenRenderer r(540, 960, PLUGBOARD_ASSETS_DIR);
    const auto releaseAndCompare = [&](const char* where) {
        SCOPED_TRACE(where);
        const engine::DrawList list = List();
        const std::vector<engine::Rgba8> before = Shown(r, list);
        r.renderer().ReleaseMemory();
        Play("low-memory\n");
        const engine::DrawnCopies* copies = r.renderer().copies();
        ASSERT_NE(copies, nullptr);
        EXPECT_EQ(copies->size(), 0u);
        ExpectSameFrames(r, list, before);
        ScreenshotsAround("low-memory");
    };
    releaseAndCompare("level select");
    ASSERT_EQ(Dump()["screens"]["top"], "LevelView");

    const json start = Dump("start-level 3\nwait 2500\n");
    json d = start;
    int piece = -1;  // one already facing its solution's way: a drag places it
    for (std::size_t k = 0; k < d["pieces"].size() && piece < 0; ++k) {
        const float angle = d["pieces"][k]["angle"], wanted = d["solution"]["answerDirection"][k];
        if (std::fmod(angle - wanted + 720.0f, 360.0f) < 0.5f) piece = static_cast<int>(k);
    }
    ASSERT_GE(piece, 0);
    const float fx = d["pieces"][piece]["screen"][0], fy = d["pieces"][piece]["screen"][1];
    const json& at = d["solution"]["answerPosition"][piece];
    const auto [tx, ty] = ScriptPixelsOf(d, at[0], at[1]);
    std::ostringstream half;
    half << "touch-down " << fx << ' ' << fy << "\nframes 1\ntouch-move " << (fx + tx) / 2 << ' '
         << (fy + ty) / 2 << "\nframes 2\n";
    d = Dump(half.str());
    ASSERT_FALSE(d["pieces"][piece]["onBoard"]);
    ASSERT_NE(d["pieces"][piece]["screen"], start["pieces"][piece]["screen"])
        << "the piece was not picked up";
    releaseAndCompare("mid-drag");
    std::ostringstream rest;
    rest << "touch-move " << tx << ' ' << ty << "\nframes 1\ntouch-up " << tx << ' ' << ty
         << "\nframes 1\nwait 300\n";
    d = Dump(rest.str());
    EXPECT_TRUE(d["pieces"][piece]["onBoard"]) << "the drag did not go on after low memory";
}

}  // namespace
