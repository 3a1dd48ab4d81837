// The runner's dump: what it shows of the game, and a level played to the win by script.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "app/runner/DumpState.h"
#include "game/puzzle/BoardManager.h"
#include "tests/app/RunnerFixture.h"

namespace {

using nlohmann::json;

// Fixture level index 0: piece 0 (2x1) goes to (-0.5, 1) over the fixed socket on square
// (2, 4), piece 1 (1x2) to (1, -0.5) over the one on square (4, 2); neither needs turning.
constexpr const char* kOpenLevel0 = "start-level 0\nwait 700\ndump\n";

using DumpStateTest = testsupport::RunnerFixture;

TEST_F(DumpStateTest, ShowsTheTrayTheSolutionAndTheBoardOfTheLevelInPlay) {
    const json d = PlayOneDump(kOpenLevel0);
    EXPECT_EQ(d["frame"], 70);
    EXPECT_DOUBLE_EQ(d["time"].get<double>(), 0.7);
    EXPECT_EQ(
        d["screen"],
        (json{{"width", 1080}, {"height", 1920}, {"safeArea", json::array({0, 0, 1080, 1920})}}));
    EXPECT_EQ(d["now_Level_Index"], 0);
    EXPECT_EQ(d["Is_Game_Over"], false);
    EXPECT_EQ(d["Is_Game_Paused"], false);
    EXPECT_EQ(d["events"], json::array());
    EXPECT_EQ(d["solution"]["answerPosition"], json::parse("[[-0.5, 1], [1, -0.5]]"));
    EXPECT_EQ(d["solution"]["answerDirection"], json::parse("[0, 0]"));
    EXPECT_EQ(d["inputBlocks"], json::array());
    EXPECT_EQ(d["blockLayer"], 66);
    EXPECT_EQ(d["progress"], (json{{"unlocked", json::array()}, {"nowLevelIndex", 0}}));

    // Row r, column c is square (c, r): the fixed sockets sit on (2, 4) and (4, 2).
    ASSERT_EQ(d["grid"].size(), 7u);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            const bool socket = (c == 2 && r == 4) || (c == 4 && r == 2);
            EXPECT_EQ(d["grid"][r][c], socket ? 2 : 0) << "square " << c << "," << r;
        }
    }

    const Level& level = *BoardManager::Instance()->NowLevel;
    ASSERT_EQ(d["pieces"].size(), level.answerBlocks.size());
    for (std::size_t k = 0; k < level.answerBlocks.size(); ++k) {
        SCOPED_TRACE("piece " + std::to_string(k));
        const json& p = d["pieces"][k];
        const Block& b = *level.answerBlocks[k];
        EXPECT_EQ(p["index"], k);
        EXPECT_EQ(p["prefabIndex"], b.prefabIndex);
        EXPECT_EQ(p["template"], k == 0 ? "Block_2x1" : "Block_1x2");
        EXPECT_EQ(p["size"], k == 0 ? json::parse("[2, 1]") : json::parse("[1, 2]"));
        EXPECT_EQ(p["angle"], 0);
        EXPECT_EQ(p["local"], p["basePosition"]);  // at rest in the tray
        EXPECT_FLOAT_EQ(p["world"][0].get<float>(), b.transform().position().x);
        EXPECT_FLOAT_EQ(p["world"][1].get<float>(), b.transform().position().y);
        EXPECT_EQ(p["onBoard"], false);
        EXPECT_EQ(p["moving"], false);
        EXPECT_EQ(p["tint"], (json{{"color", "#FFFFFF"}, {"alpha", 1}}));
        // The screen point agrees with the camera as the dump describes it, from the top-left.
        const json& local = p["local"];
        auto [sx, sy] = ScriptPixelsOf(d, local[0], local[1]);
        EXPECT_NEAR(p["screen"][0].get<float>(), sx, 0.01f);
        EXPECT_NEAR(p["screen"][1].get<float>(), sy, 0.01f);
        EXPECT_GT(sy, 960.0f);  // the tray lies below the middle of the screen
    }
}

TEST_F(DumpStateTest, BeforeAnyLevelThereIsNoTrayAndNoSolution) {
    const json d = PlayOneDump("dump\n");
    EXPECT_EQ(d["frame"], 0);
    EXPECT_EQ(d["pieces"], json::array());
    EXPECT_TRUE(d["solution"].is_null());
    EXPECT_EQ(d["grid"].size(), 7u);  // the base cells exist from start-up
    EXPECT_TRUE(d["camera"].is_object());
}

TEST_F(DumpStateTest, AHeldPieceShowsItsTintAndPlacedPiecesListInPlacementOrder) {
    const json start = PlayOneDump(kOpenLevel0);
    std::string drag = DragToSolution(start, 1);
    const std::string release = "touch-up";
    const json held = PlayOneDump(drag.substr(0, drag.find(release)) + "dump\n");
    EXPECT_EQ(held["pieces"][1]["tint"]["color"], "#B2E0B4");  // over its socket: it fits
    EXPECT_EQ(held["pieces"][1]["onBoard"], false);

    Play(drag.substr(drag.find(release)));
    const json d = PlayOneDump(DragToSolution(start, 0) + "dump\n");
    EXPECT_EQ(d["inputBlocks"], json::parse("[1, 0]"));
}

TEST(HtmlRgbTest, RoundsAndClampsEachChannel) {
    EXPECT_EQ(runner::HtmlRgb({1, 0, 0}), "#FF0000");
    EXPECT_EQ(runner::HtmlRgb({0.5f, 0.698f, 0.002f, 0.1f}), "#80B201");
    EXPECT_EQ(runner::HtmlRgb({2, -1, 1}), "#FF00FF");
}

TEST_F(DumpStateTest, AScriptPlaysLevel0ToTheWin) {
    const json start = PlayOneDump(kOpenLevel0);
    const std::vector<json> dumps = Play(DragToSolution(start, 0) + "dump\n" +
                                         DragToSolution(start, 1) + "wait 1000\ndump\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);

    const json& first = dumps[0];
    EXPECT_EQ(first["pieces"][0]["onBoard"], true);
    EXPECT_EQ(first["pieces"][0]["local"], json::parse("[-0.5, 1, -1]"));
    EXPECT_EQ(first["grid"][4][2], 3);  // the piece's plug now tops the fixed socket
    EXPECT_EQ(first["events"], json::array());

    const json& won = dumps[1];
    for (int k : {0, 1}) {
        EXPECT_EQ(won["pieces"][k]["onBoard"], true) << k;
        EXPECT_EQ(won["pieces"][k]["moving"], false) << k;
    }
    EXPECT_EQ(won["pieces"][1]["local"], json::parse("[1, -0.5, -1]"));
    EXPECT_EQ(won["inputBlocks"], json::parse("[0, 1]"));
    EXPECT_EQ(won["Is_Game_Over"], true);
    EXPECT_EQ(won["events"], json::array({"GAMEWIN"}));
    EXPECT_EQ(won["progress"], (json{{"unlocked", {0}}, {"nowLevelIndex", 1}}));
    // Events are those since the previous dump.
    EXPECT_EQ(dumps[2]["events"], json::array());
}

// The mouse acts as one finger, as in the window, and also moves the mouse source.
TEST_F(DumpStateTest, AScriptOfMouseActionsWinsLevel0) {
    const json start = PlayOneDump(kOpenLevel0);
    const json won = PlayOneDump(DragToSolution(start, 0, "mouse") +
                                 DragToSolution(start, 1, "mouse") + "wait 1000\ndump\n");
    EXPECT_EQ(won["inputBlocks"], json::parse("[0, 1]"));
    EXPECT_EQ(won["events"], json::array({"GAMEWIN"}));
    EXPECT_EQ(won["progress"]["unlocked"], json::array({0}));
    const engine::Vector3 mouse = session->platform().Input().mousePosition();
    const nlohmann::json& last = start["solution"]["answerPosition"][1];
    auto [lx, ly] = ScriptPixelsOf(start, last[0], last[1]);
    EXPECT_NEAR(mouse.x, lx, 0.01);
    EXPECT_NEAR(session->platform().ScreenHeight() - mouse.y, ly, 0.01);
}

// Any window shape shows the whole portrait game: the board and every tray piece lie inside the
// screen, and after the screen changes shape a drag still lands the piece it began on.
TEST_F(DumpStateTest, EveryScreenShapeShowsTheBoardAndTheTrayAndInputFollowsAResize) {
    struct Shape {
        int w, h;
    };
    for (const Shape s : {Shape{1080, 1920}, Shape{1536, 2048}, Shape{1920, 1080},
                          Shape{1000, 1000}, Shape{3000, 600}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        runner::SessionOptions o = FixtureOptions();
        o.width = s.w;
        o.height = s.h;
        Open(o);
        const json start = PlayOneDump(kOpenLevel0);
        for (const auto& [cx, cy] :
             {ScriptPixelsOf(start, -3.5f, -3.5f), ScriptPixelsOf(start, 3.5f, 3.5f)}) {
            EXPECT_GE(cx, 0);
            EXPECT_LE(cx, s.w);
            EXPECT_GE(cy, 0);
            EXPECT_LE(cy, s.h);
        }
        for (const json& piece : start["pieces"]) {
            EXPECT_GE(piece["screen"][0].get<float>(), 0);
            EXPECT_LE(piece["screen"][0].get<float>(), s.w);
            EXPECT_GE(piece["screen"][1].get<float>(), 0);
            EXPECT_LE(piece["screen"][1].get<float>(), s.h);
        }
    }
    // From the last (very wide) shape to a phone: the view follows and the drag lands.
    session->platform().SetScreenSize(1080, 1920);
    session->app().ScreenResized(1080, 1920);
    const json resized = PlayOneDump("frames 1\ndump\n");
    const json placed = PlayOneDump(DragToSolution(resized, 0) + "dump\n");
    EXPECT_EQ(placed["pieces"][0]["onBoard"], true);
    EXPECT_EQ(placed["inputBlocks"], json::parse("[0]"));
}

TEST_F(DumpStateTest, ProgressKeptInADataDirIsThereForTheNextRun) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("plugboard-runner-data-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    runner::SessionOptions o = FixtureOptions();
    o.dataDir = dir;
    Open(o);
    const json start = PlayOneDump(kOpenLevel0);
    Play(DragToSolution(start, 0) + DragToSolution(start, 1) + "wait 1000\nquit\n");
    ASSERT_TRUE(session->ended());

    Open(o);
    const json again = PlayOneDump("dump\n");
    EXPECT_EQ(again["progress"], (json{{"unlocked", {0}}, {"nowLevelIndex", 1}}));
    EXPECT_EQ(again["now_Level_Index"], 1);  // start-up resumes at the first level not won
    session.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
