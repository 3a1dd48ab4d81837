// The level's opening sequence and the finish effect's end.
#include <gtest/gtest.h>

#include "engine/anim/SkeletonAnimation.h"
#include "game/effects/FinishEff.h"
#include "game/input/InputManager.h"
#include "tests/support/TouchDriver.h"

namespace {

using testsupport::GameHarness;
using testsupport::TouchDriver;

// Inactive roots of the same name are skipped, so an object that is switched off but still in the
// scene no longer counts.
int ActiveRoots(GameHarness& h, const std::string& name) {
    int n = 0;
    for (auto& root : h.scene->roots())
        n += root->name() == name && root->activeSelf() ? 1 : 0;
    return n;
}

// A piece counts as arrived when its line object turns active. The loop polls this before it
// advances a frame, so a recorded time can be about one frame late, which the 20 ms tolerance
// absorbs.
TEST(OpeningSequenceTest, PiecesRise200msApartWhileInputWaits) {
    GameHarness h;
    h.Start();
    TouchDriver touch(h);
    h.game().now_Level_Index = 1;  // three pieces: plugs on all three
    h.game().Now_Game_Start(true);
    Level& level = *h.board().NowLevel;
    EXPECT_TRUE(h.game().Is_Game_Paused);
    // -1 marks a piece that has not arrived. If one never does, the -1 stays and fails the time
    // check below, since it is far more than 20,000 away from any expected value.
    std::vector<std::int64_t> arrivals(3, -1);
    const std::int64_t start = h.scene->timeMicros();
    bool pressedDuring = false;
    for (int f = 0; f < 70; ++f) {
        // Frame 20 falls inside the opening, while the game is still paused. The touch is released
        // at once so that no finger is down for the remaining frames.
        if (f == 20 && !pressedDuring) {
            pressedDuring = true;
            touch.Down(touch.ScreenOf(level.answerBlocks[0]->transform().position()));
            EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive())
                << "a press while pieces rise";
            touch.Up(touch.ScreenOf(level.answerBlocks[0]->transform().position()));
        }
        for (std::size_t k = 0; k < 3; ++k) {
            Block& b = *level.answerBlocks[k];
            if (arrivals[k] < 0 && b.line->gameObject().activeSelf())
                arrivals[k] = h.scene->timeMicros() - start;
        }
        h.Frames(1);
    }
    // Each 0.2 s rise ends (cable shown) one step after its destination: ~210 ms after it began.
    for (std::size_t k = 0; k < 3; ++k) {
        // For k = 2 this expects 200,000 * 2 + 210,000 = 610,000 microseconds, give or take
        // 20,000.
        EXPECT_NEAR(static_cast<double>(arrivals[k]),
                    200'000.0 * static_cast<double>(k) + 210'000.0, 20'000.0)
            << k;
    }
    EXPECT_FALSE(h.game().Is_Game_Paused) << "input works again after ~600 ms";
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(level.answerBlocks[k]->transform().localPosition(),
                  level.TrayPlace(static_cast<int>(k)));
        EXPECT_FLOAT_EQ(level.answerBlocks[k]->bg->color.a, 1.0f);
    }
    EXPECT_EQ(h.board().blockArray.size(), 3u);
    // The guided first game shows the teaching object at the first tray piece.
    EXPECT_TRUE(h.board().teachObjectList[1]->activeSelf());
}

TEST(OpeningSequenceTest, OneArrivalSparkPerPlugCellAndNoneForAPieceWithout) {
    GameHarness h;
    h.Start();
    h.game().now_Level_Index = 1;
    h.game().Now_Game_Start(true);
    Level& level = *h.board().NowLevel;
    // Piece 2 loses its plug before it lands.
    level.answerBlocks[2]->Tile(0).blockType = BlockType::Slot;
    // Holds the highest count seen after a single frame, not a running total. It reaches 2 only if
    // the spark of the first piece is still active when that of the second appears.
    int most = 0;
    for (int f = 0; f < 70; ++f) {
        h.Frames(1);
        most = std::max(most, ActiveRoots(h, "ArriveSpark"));
    }
    EXPECT_EQ(most, 2) << "pieces 0 and 1 carry one plug each";
    h.Millis(1000);
    EXPECT_EQ(ActiveRoots(h, "ArriveSpark"), 0) << "sparks go back to the pool when they stop";
}

TEST(FinishEffTest, TheEndOfTheFinishAnimationSwitchesTheGroupsCharacterAndHides) {
    GameHarness h;
    h.Start();
    // Indexes 0 and 2 both lie in the first group of five, so both passes look at entry 0.
    for (int index : {0, 2}) {
        h.game().now_Level_Index = index;
        h.game().Now_Game_Start(true);
        h.Millis(1000);
        ASSERT_TRUE(h.board().GetHint());
        h.Millis(1200);
        EXPECT_TRUE(h.game().Is_Game_Over);
        h.Millis(1500);
        EXPECT_FALSE(h.board().finishEff->activeSelf()) << index;
        auto& character = *h.board().BoardAnimations[0]->GetComponent<engine::SkeletonAnimation>();
        EXPECT_EQ(character.currentAnimation(0), "end");
        EXPECT_TRUE(character.loop(0));
        // Back to idle, so that a leftover "end" from this pass cannot satisfy the next check of
        // the same character.
        character.SetAnimation(0, "idle", true);
        h.game().To_Reset_Game_Objects();
    }
    // Groups of five levels share a character: index 12 uses entry 2, 27 entry 0.
    struct Case {
        int index;
        std::size_t entry;
    };
    // By whole division 12 / 5 = 2 and 4 / 5 = 0, while 27 / 5 = 5 is expected back at entry 0.
    // OnFinish is called directly here, with just the level index set and no level started.
    for (Case c : {Case{12, 2}, Case{4, 0}, Case{27, 0}}) {
        h.game().now_Level_Index = c.index;
        h.board().finishEff->SetActive(true);
        h.board().finishEff->GetComponent<FinishEff>()->OnFinish();
        EXPECT_EQ(h.board()
                      .BoardAnimations[c.entry]
                      ->GetComponent<engine::SkeletonAnimation>()
                      ->currentAnimation(0),
                  "end")
            << c.index;
        h.board().BoardAnimations[c.entry]->GetComponent<engine::SkeletonAnimation>()->SetAnimation(
            0, "idle", true);
    }
}

}  // namespace
