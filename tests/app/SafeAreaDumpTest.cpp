// The safe area as the runner reports it: on phones with a status bar and a gesture bar, and a
// tablet without, every control's box in the dump lies inside `screen.safeArea` on every screen,
// no piece or board square lies under a bar, and the privacy link keeps clear of the buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/DesktopApp.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/flow/GameManager.h"
#include "game/save/GameDataManager.h"
#include "tests/app/RunnerFixture.h"
#include "tests/support/PhoneScreens.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ScreenSize;

// A rectangle in script pixels, with x and y at its top left corner and y growing downwards, so
// yMax is the lower edge.
struct Box {
    float x, y, w, h;
    float xMax() const { return x + w; }
    float yMax() const { return y + h; }
};
// Expects an array of x, y, width and height in that order. The explicit get calls turn whole
// numbers in the dump into floats too.
Box BoxOf(const json& b) {
    return {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
}
// Within half a pixel: boxes come from float layouts.
bool Inside(const Box& in, const Box& area) {
    // The tolerance applies to each edge separately: for an area that starts at y 110, a box at
    // 109.6 passes and one at 109.4 does not.
    constexpr float e = 0.5f;
    return in.x >= area.x - e && in.y >= area.y - e && in.xMax() <= area.xMax() + e &&
           in.yMax() <= area.yMax() + e;
}
// The gap between two boxes (0 when they touch or overlap).
float Gap(const Box& a, const Box& b) {
    // At most one of the two differences on an axis is positive, and the 0 covers overlap. The
    // result is the larger axis gap, not the diagonal: boxes 30 apart across and 10 apart down
    // have a gap of 30.
    const float dx = std::max({0.f, b.x - a.xMax(), a.x - b.xMax()});
    const float dy = std::max({0.f, b.y - a.yMax(), a.y - b.yMax()});
    return std::max(dx, dy);
}

// The base class has already opened a session on the fixture levels when SetUp runs. The saved
// progress written there is therefore seen only by the session that a test opens itself, with dir
// as its data folder.
class SafeAreaDumpTest : public testsupport::RunnerFixture,
                         public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        // A returning player who has won the first eight levels: the level select comes first.
        dir = fs::temp_directory_path() /
              ("plugboard-safe-" + GetParam().name() + "-" + std::to_string(::getpid()));
        // The folder name holds both the screen size and the process id, so the parameterised
        // cases can run in parallel processes without sharing saves.
        fs::create_directories(dir);
        // The list has an entry for each index below max_Level, of which 0 to 7 are unlocked;
        // nowPlayLevel is then 8, the first one not yet won.
        json levels = json::array();
        for (int i = 0; i < GameManager::max_Level; ++i)
            levels.push_back({{"levelIndex", i}, {"unlock", i < 8}});
        json strings;
        strings[GameDataManager::FIRSTGAME] = "false";
        // The level data is JSON kept as a string inside the outer JSON, so it is dumped once here
        // and escaped again when the whole file is dumped.
        strings[GameDataManager::LEVELDATA] =
            json{{"nowPlayLevel", 8}, {"levelDataList", levels}}.dump();
        std::ofstream(dir / "prefs.json")
            << json{{"floats", json::object()}, {"strings", strings}}.dump();
    }
    void TearDown() override {
        // The session still has dir as its data folder, so it ends before the folder is removed.
        session.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_P(SafeAreaDumpTest, ControlsPiecesAndTheBoardKeepInsideTheSafeAreaOnEveryScreen) {
    const ScreenSize size = GetParam();
    runner::SessionOptions o;
    // These are the game's full assets, not the small fixture set that the base class opens by
    // default.
    o.assetsDir = PLUGBOARD_ASSETS_DIR;
    o.width = size.width;
    o.height = size.height;
    o.safeArea = size.insets;
    o.dataDir = dir;
    o.ads = *engine::StandInAdSettings::Named("instant");
    Open(o);

    // With PLUGBOARD_SHOTS_DIR set, each screen is also written as a PNG to look at.
    const char* shots = std::getenv("PLUGBOARD_SHOTS_DIR");
    // Gives one complete script line or an empty string, so it can be spliced between actions
    // without changing the others when no pictures are wanted.
    auto shot = [&](const std::string& what) {
        return shots == nullptr
                   ? std::string()
                   : "screenshot " + std::string(shots) + "/" + what + "-" + size.name() + ".png\n";
    };
    // One session plays the whole tour, so each part relies on the one before: a panel has to be
    // closed before the next button is clicked. The frames and waits let a screen settle before
    // its dump, and the last wait covers the hint playing the level out.
    const std::vector<json> dumps =
        Play("wait 2500\ndump\n" + shot("select") + "click Settings\nframes 40\ndump\n" +
             shot("select-settings") +
             "click Close\nframes 40\n"
             "click-level 9\nwait 3000\ndump\n" +
             shot("play") + "click settingBtn\nframes 40\ndump\n" + shot("settings") +
             "click Close\nframes 40\nhint\nwait 6000\ndump\n" + shot("won"));
    // The loop pairs dump d with names[d], and the last checks read dumps[1] and dumps[4], so any
    // other count has to stop the test here.
    ASSERT_EQ(dumps.size(), 5u);
    const char* names[] = {"level select", "settings over the level select", "a level in play",
                           "the settings panel in play", "the level won"};

    const engine::SafeInsets in = size.insets;
    // The room left between the bars: insets of 110 at the top and 60 at the bottom on 1080x2400
    // give x 0, y 110, width 1080 and height 2230.
    const Box safe{static_cast<float>(in.left), static_cast<float>(in.top),
                   static_cast<float>(size.width - in.left - in.right),
                   static_cast<float>(size.height - in.top - in.bottom)};
    for (std::size_t d = 0; d < dumps.size(); ++d) {
        SCOPED_TRACE(names[d]);
        const json& dump = dumps[d];
        EXPECT_EQ(dump["screen"]["safeArea"],
                  json::array({in.left, in.top, size.width - in.left - in.right,
                               size.height - in.top - in.bottom}));
        const json& controls = dump["screens"]["controls"];
        // With no controls the loop below would check nothing and pass.
        ASSERT_FALSE(controls.empty());
        // Both boxes are looked up in a pass of their own because the second pass compares other
        // controls with them, wherever they stand in the list. They start empty for each dump, so
        // a box from the previous screen is not carried over.
        std::optional<Box> list, privacy;
        for (const json& c : controls) {
            if (c["name"] == "ScrollView") list = BoxOf(c["box"]);
            if (c["name"] == "Privacy") privacy = BoxOf(c["box"]);
        }
        for (const json& c : controls) {
            Box b = BoxOf(c["box"]);
            // A level entry takes touches only where the list shows it.
            if (c["name"] == "LevelButton" && list) {
                // Cuts the entry to the visible part of the list: an entry from y 900 to 1100 in a
                // list that starts at 1000 counts as 1000 to 1100. One scrolled out entirely has
                // y1 <= y0 and is skipped, since it would lie outside the safe area without being
                // a mistake.
                const float y0 = std::max(b.y, list->y), y1 = std::min(b.yMax(), list->yMax());
                if (y1 <= y0) continue;
                b.y = y0;
                b.h = y1 - y0;
            }
            EXPECT_TRUE(Inside(b, safe))
                << c["name"] << " " << c["box"] << " outside " << dump["screen"]["safeArea"];
            // The link would have a gap of 0 to itself, and the list is left out as a whole
            // because its entries are measured one by one. Being 24 pixels clear along one axis is
            // enough.
            if (privacy && c["name"] != "Privacy" && c["name"] != "ScrollView") {
                EXPECT_GE(Gap(b, *privacy), 24) << c["name"] << " stands close to the link";
            }
        }
        // The level select and the level in play have to show the link. On the other screens its
        // distance is checked only if it is there.
        if (d == 0 || d == 2) {
            EXPECT_TRUE(privacy.has_value()) << "the link shows";
        }

        if (dump["pieces"].empty()) continue;
        // Every board square and every piece, drawn where the camera shows them.
        const float perUnit =
            dump["screen"]["height"].get<float>() / (2 * dump["camera"]["halfHeight"].get<float>());
        // The board spans -3.5 to 3.5 in level space on both axes. Level y grows upwards and
        // script y downwards, so the corner with y 3.5 is the top left one and both differences
        // come out positive.
        auto [bx0, by0] = ScriptPixelsOf(dump, -3.5f, 3.5f);
        auto [bx1, by1] = ScriptPixelsOf(dump, 3.5f, -3.5f);
        EXPECT_TRUE(Inside({bx0, by0, bx1 - bx0, by1 - by0}, safe)) << "the board";
        for (const json& p : dump["pieces"]) {
            const float cx = p["screen"][0], cy = p["screen"][1];
            // A piece's size is in world units and its screen point is its centre. With a half
            // height of 12 on a 2400 pixel screen a unit is 100 pixels, so a 2 by 1 piece covers
            // 200 by 100 around that point.
            const float w = p["size"][0].get<float>() * perUnit;
            const float h = p["size"][1].get<float>() * perUnit;
            EXPECT_TRUE(Inside({cx - w / 2, cy - h / 2, w, h}, safe)) << "piece " << p["index"];
        }
    }
    // Without this a click that opened nothing would go unnoticed, and the loop would just have
    // measured the level select twice.
    EXPECT_EQ(dumps[1]["screens"]["settings"]["shown"], true);
    EXPECT_EQ(dumps[4]["events"].dump().find("GAMEWIN") != std::string::npos, true)
        << "the hint plays the level to its win";
}

// Edge to edge: with the camera's clear colour made magenta, no pixel of the bars shows it on the
// splash, the level select, a level in play or the settings panel.
TEST_P(SafeAreaDumpTest, TheBackdropFillsTheScreenUnderTheBars) {
    const ScreenSize size = GetParam();
    runner::SessionOptions o;
    o.assetsDir = PLUGBOARD_ASSETS_DIR;
    o.width = size.width;
    o.height = size.height;
    o.safeArea = size.insets;
    o.dataDir = dir;
    o.ads = *engine::StandInAdSettings::Named("instant");
    Open(o);
    engine::OffscreenRenderer out(size.width, size.height, PLUGBOARD_ASSETS_DIR);
    const engine::Rgba8 magenta{255, 0, 255, 255};
    // The outermost rows but one and the middle of each bar: insets of 110 and 60 on a height of
    // 2400 give 1, 55, 2369 and 2398. With no insets they are still valid rows at the very edges.
    const int rows[] = {1, size.insets.top / 2, size.height - 1 - size.insets.bottom / 2,
                        size.height - 2};
    const char* steps[] = {"frames 30\n", "wait 2500\n", "click-level 9\nwait 3000\n",
                           "click settingBtn\nframes 40\n"};
    const char* names[] = {"the splash", "the level select", "a level in play",
                           "the settings panel"};
    // The steps continue one session, so the order matters: the level is clicked on the level
    // select, and the settings button in the level.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        Play(steps[k]);
        engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        // Set after the step has played and just before the draw list is built, so that magenta in
        // the picture marks places which nothing was drawn over.
        camera->backgroundColor = engine::Color(1, 0, 1);
        engine::DrawList list;
        engine::BuildDrawList(session->scene(), *camera, size.width, size.height, list);
        out.Draw(list);
        int bare = 0;
        for (const int y : rows) {
            // Every eighth pixel is looked at, which is 135 samples in a row 1080 wide; each match
            // adds 1.
            for (int x = 0; x < size.width; x += 8)
                bare += out.PixelAt(x, y) == magenta;
        }
        EXPECT_EQ(bare, 0) << "pixels of the clear colour along the screen's top and bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SafeAreaDumpTest,
                         ::testing::Values(ScreenSize{1080, 2400, testsupport::kPhoneBars},
                                           ScreenSize{1080, 2340, testsupport::kPhoneBars},
                                           ScreenSize{1536, 2048, {}}, ScreenSize{1080, 1920, {}},
                                           ScreenSize{720, 1280, {}}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             // The size's name becomes the end of the test's name, so it has to be
                             // unique among the values and hold only characters that GoogleTest
                             // accepts there.
                             return info.param.name();
                         });

// --safe-area: four whole pixel counts, or a message naming the option.
TEST(SafeAreaOptionTest, ReadsTopRightBottomLeftAndRefusesAnythingElse) {
    EXPECT_EQ(cli::SafeAreaInsets("110,0,60,0"), (engine::SafeInsets{110, 0, 60, 0}));
    const char* window[] = {"plugboard", "--safe-area=110,0,60,0"};
    EXPECT_EQ(desktop::ParseDesktopOptions(2, window, "/a").safeArea,
              (engine::SafeInsets{110, 0, 60, 0}));
    // Four different numbers reveal a swapped side, which 110,0,60,0 cannot do for right and left.
    EXPECT_EQ(cli::SafeAreaInsets("1,2,3,4"), (engine::SafeInsets{1, 2, 3, 4}));
    // In turn: nothing, too few, too many, the wrong separator, a negative count, letters, an
    // empty field in the middle and one at the end.
    for (const char* bad : {"", "110,0,60", "110,0,60,0,5", "110;0;60;0", "-1,0,0,0", "a,b,c,d",
                            "110,,60,0", "110,0,60,0,"}) {
        SCOPED_TRACE(bad);
        try {
            cli::SafeAreaInsets(bad);
            // Records the failure without leaving the test, so the remaining bad values are still
            // tried.
            ADD_FAILURE() << "accepted";
        } catch (const cli::OptionError& e) {
            EXPECT_NE(std::string(e.what()).find("--safe-area"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
