// A flick through the scripted runner: press and first move (and release) with no frame between
// them, as a quick finger on a 60 Hz phone often brings them.
#include <cmath>
#include <sstream>

#include "tests/app/RunnerFixture.h"

namespace {

using FlickRunnerTest = testsupport::RunnerFixture;

TEST_F(FlickRunnerTest, APressAndItsFirstMoveInOneFrameLiftThePieceUnderThePress) {
    runner::SessionOptions o = FixtureOptions();
    o.assetsDir = PLUGBOARD_ASSETS_DIR;
    o.width = 1080;
    o.height = 1920;
    Open(o);
    const nlohmann::json before = PlayOneDump("start-level 3\nwait 2500\ndump\n");
    ASSERT_FALSE(before.is_null());
    // (257, 1019) lies on tray piece 0; (300, 900) on nothing the finger could take.
    EXPECT_FALSE(before["pieces"][0]["moving"].get<bool>());
    const nlohmann::json held =
        PlayOneDump("touch-down 257 1019\ntouch-move 300 900\nframes 1\ndump\n");
    const nlohmann::json& piece = held["pieces"][0];
    EXPECT_FLOAT_EQ(piece["local"][2].get<float>(), -2.0f) << "held in front of the board";
    // Grabbed at the press point, so it lies where the finger now is, by the grab offset.
    const float dx = 300 - 257, dy = 900 - 1019;
    EXPECT_NEAR(piece["screen"][0].get<float>(), before["pieces"][0]["screen"][0].get<float>() + dx,
                1.0f);
    EXPECT_NEAR(piece["screen"][1].get<float>(), before["pieces"][0]["screen"][1].get<float>() + dy,
                1.0f);
    // Let go off the board: home again, not turned (it was moved away, not tapped).
    const nlohmann::json after = PlayOneDump("touch-up 300 900\nframes 1\nwait 400\ndump\n");
    EXPECT_EQ(after["pieces"][0]["local"], before["pieces"][0]["local"]);
    EXPECT_EQ(after["pieces"][0]["angle"], before["pieces"][0]["angle"]);
}

TEST_F(FlickRunnerTest, APressMoveAndReleaseInOneFrameDropThePieceWhereTheReleaseWas) {
    const nlohmann::json start = PlayOneDump("start-level 0\nwait 1000\ndump\n");
    ASSERT_FALSE(start.is_null());
    struct Case {
        int piece;
        const char* source;
    };
    int taken = 0;
    for (const Case c : {Case{0, "touch"}, Case{1, "mouse"}}) {
        SCOPED_TRACE(c.source);
        const float fx = start["pieces"][c.piece]["screen"][0];
        const float fy = start["pieces"][c.piece]["screen"][1];
        const nlohmann::json& at = start["solution"]["answerPosition"][c.piece];
        auto [tx, ty] = ScriptPixelsOf(start, at[0], at[1]);
        std::ostringstream s;
        s << c.source << "-down " << fx << ' ' << fy << '\n'
          << c.source << "-move " << tx << ' ' << ty << '\n'
          << c.source << "-up " << tx << ' ' << ty << "\nframes 2\nwait 300\ndump\n";
        const nlohmann::json after = PlayOneDump(s.str());
        const nlohmann::json& piece = after["pieces"][c.piece];
        EXPECT_TRUE(piece["onBoard"].get<bool>());
        EXPECT_NEAR(piece["local"][0].get<float>(), at[0].get<float>(), 1e-4f);
        EXPECT_NEAR(piece["local"][1].get<float>(), at[1].get<float>(), 1e-4f);
        EXPECT_EQ(after["inputBlocks"].size(), static_cast<std::size_t>(++taken));
    }
}

}  // namespace
