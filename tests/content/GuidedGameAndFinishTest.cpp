// The shipped guided game and finish effect as a player meets them: level 2 is won by touch
// only once its first piece has been tapped, the pointer shows that tap before the drag, and
// the finish effect moves through its whole clip.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/support/EventManager.h"
#include "tests/support/TouchDriver.h"

namespace {

using testsupport::GameHarness;
using testsupport::TouchDriver;

TEST(GuidedGameTest, SecondLevelIsWonOnlyAfterTheTapThePointerShows) {
    GameHarness h(PLUGBOARD_ASSETS_DIR);
    h.Start();
    ASSERT_TRUE(h.saved().first_Game_b);
    TouchDriver touch(h);
    h.game().now_Level_Index = 1;
    h.game().Now_Game_Start(true);
    Level& level = *h.board().NowLevel;
    // The wait grows with the piece count, so 2 pieces get 700 ms and 3 get 900 before anything is
    // read or touched.
    h.Millis(200 * static_cast<int>(level.answerBlocks.size()) + 300);
    Block& first = *level.answerBlocks[0];
    const engine::Vector3 goal = touch.WorldOfLevelPoint(level.answerPosition[0]);

    // The pointer's hand starts on the piece, presses there, and ends over the piece's place.
    engine::GameObject& teach = *h.board().teachObjectList[1];
    ASSERT_TRUE(teach.activeSelf());
    ASSERT_FALSE(teach.transform().children().empty());
    const engine::Transform& hand = *teach.transform().children().front();
    // A set keeps distinct values only, so two or more entries prove that the hand changed size
    // while it was watched.
    std::set<float> scales;
    float nearestGoal = 1e9f, nearestPiece = 1e9f;
    for (int frame = 0; frame < 500; ++frame) {
        h.Frames(1);
        scales.insert(hand.localScale().x);
        const engine::Vector3 p = hand.position();
        // Depth is left out, so a hand drawn in front of the piece still counts as being on it.
        auto flat = [&](engine::Vector3 q) { return std::hypot(p.x - q.x, p.y - q.y); };
        nearestGoal = std::min(nearestGoal, flat(goal));
        nearestPiece = std::min(nearestPiece, flat(first.transform().position()));
    }
    EXPECT_GE(scales.size(), 2u) << "the hand never presses";
    EXPECT_LT(nearestPiece, 0.7f);
    EXPECT_LT(nearestGoal, 0.7f);

    touch.Drag(first, goal);
    h.Millis(400);
    EXPECT_TRUE(h.board().inputBlocks.empty()) << "the unturned piece was accepted";
    touch.Tap(first);
    h.Millis(300);
    int wins = 0;
    // The listener writes through a pointer to the local wins, so both must outlive its
    // registration, which the removal at the end of the test closes.
    struct Counter {
        int* n;
        void On(const EventArgs&) { ++*n; }
    } counter{&wins};
    EventManager::Add_Listener(GameConstManager::gameWin, Listener::Of(&counter, &Counter::On));
    for (std::size_t k = 0; k < level.answerBlocks.size(); ++k) {
        Block& b = *level.answerBlocks[k];
        touch.Drag(b, touch.WorldOfLevelPoint(level.answerPosition[k]));
        // The count must run 1, 2, 3 as the pieces land, so a refused piece stops the test at its
        // own index.
        ASSERT_EQ(h.board().inputBlocks.size(), k + 1) << "piece " << k;
        h.Millis(150);
    }
    h.Millis(1000);
    EXPECT_EQ(wins, 1);
    EventManager::To_Remove_All_Events();
}

// One number for what the finish effect's renderers put on the screen.
std::uint64_t FinishPicture(GameHarness& h) {
    engine::DrawList list;
    engine::BuildDrawList(*h.scene, *engine::Camera::main(), 1080, 1920, list);
    std::uint64_t hash = 0;
    for (const engine::DrawCommand& c : list.commands) {
        if (c.texture.rfind("fx/finish", 0) == 0 || c.texture.rfind("fx/confetti", 0) == 0 ||
            c.texture == "fx/spark") {
            hash = hash * 1'000'003u + c.hash;
        }
    }
    return hash;
}

TEST(FinishEffectTest, GrowsTurnsAndFadesWhileStarsAndConfettiFly) {
    GameHarness h(PLUGBOARD_ASSETS_DIR);
    h.Start();
    h.game().now_Level_Index = 0;
    h.game().Now_Game_Start(true);
    h.Millis(1000);
    Level& level = *h.board().NowLevel;
    for (std::size_t k = 0; k < level.answerBlocks.size(); ++k) {
        Block& b = *level.answerBlocks[k];
        // The pieces are set on their answers without touches, and the board is checked once after
        // the last has been entered.
        b.SetPosNow({level.answerPosition[k].x, level.answerPosition[k].y, -1});
        h.board().EnterBlock(b);
    }
    h.board().Check_Board_Info({}, *level.answerBlocks.back());
    engine::GameObject& fx = *h.board().finishEff;
    for (int i = 0; i < 200 && !fx.activeSelf(); ++i)
        h.Frames(1);
    ASSERT_TRUE(fx.activeSelf());
    std::vector<std::uint64_t> frames;
    std::vector<float> scales, angles;
    for (int step = 0; step < 4; ++step) {
        // The first sample is taken as soon as the effect is active, the others 400, 800 and 1200
        // ms later. All four pictures must differ, while growth is asked only of the first three.
        if (step > 0) h.Millis(400);
        frames.push_back(FinishPicture(h));
        scales.push_back(fx.transform().localScale().x);
        angles.push_back(fx.transform().localEulerZ());
    }
    EXPECT_EQ(std::set<std::uint64_t>(frames.begin(), frames.end()).size(), 4u);
    EXPECT_LT(scales[0], scales[1]);
    EXPECT_LT(scales[1], scales[2]);
    EXPECT_NE(angles[0], angles[2]);
    // The clip's end hides the effect.
    h.Frames(2);
    EXPECT_FALSE(fx.activeSelf());
}

}  // namespace
