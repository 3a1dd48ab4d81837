// The hint: correct prefix kept, the rest lifted, remaining pieces flown in 200 ms apart, win.
#include <gtest/gtest.h>

#include "game/input/InputManager.h"
#include "game/support/EventManager.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Stores the scene time of each win event, so the length of `at` is the number of wins and its
// entries can be compared with a start time. `scene` must be set before the first event arrives.
struct WinClock {
    std::vector<std::int64_t> at;
    engine::Scene* scene = nullptr;
    void OnWin(const EventArgs&) { at.push_back(scene->timeMicros()); }
};

// Fixture level 2 (index 1): three pieces, no turning in the solution.
class HintTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        h.game().now_Level_Index = 1;
        h.game().Now_Game_Start(true);
        // Waits out the opening sequence, because GetHint() refuses to run during it.
        h.Millis(1000);
        wins.scene = h.scene.get();
        EventManager::Add_Listener(GameConstManager::gameWin,
                                   Listener::Of(&wins, &WinClock::OnWin));
    }
    void TearDown() override { EventManager::To_Remove_All_Events(); }
    Level& level() { return *h.board().NowLevel; }
    Block& piece(std::size_t k) { return *level().answerBlocks.at(k); }
    // Puts a piece on the board without any touch input: the position is set at once, then the
    // board is told. The z of -1 is the one ExpectSolved() demands.
    void PlaceAt(std::size_t k, engine::Vector2 p) {
        piece(k).SetPosNow({p.x, p.y, -1});
        h.board().EnterBlock(piece(k));
    }
    void ExpectSolved() {
        // The size is asserted first because the loop indexes three entries. A failure here leaves
        // only this helper, and the calling test goes on.
        ASSERT_EQ(h.board().inputBlocks.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            // Compares addresses, so the pieces must have entered the board in answer order; the
            // right cells filled in another order would fail.
            EXPECT_EQ(h.board().inputBlocks[k].get(), &piece(k)) << k;
            const engine::Vector3 p = piece(k).transform().localPosition();
            EXPECT_EQ(p,
                      engine::Vector3(level().answerPosition[k].x, level().answerPosition[k].y, -1))
                << k;
        }
    }

    GameHarness h;
    WinClock wins;
};

TEST_F(HintTest, FromAnEmptyBoardPiecesFlyInTrayOrderAndTheLevelIsWon) {
    // The expected timeline from here is piece 0 at 0 ms, piece 1 at 200, piece 2 at 400, the
    // finish effect at 600 and the win at 800.
    const std::int64_t start = h.scene->timeMicros();
    ASSERT_TRUE(h.board().GetHint());
    EXPECT_TRUE(h.game().Is_Game_Paused);
    EXPECT_EQ(h.board().inputBlocks.size(), 1u) << "the first piece goes at once";
    EXPECT_TRUE(piece(0).IsMoving());
    h.Millis(200);
    EXPECT_EQ(h.board().inputBlocks.size(), 2u);
    h.Millis(200);
    EXPECT_EQ(h.board().inputBlocks.size(), 3u);
    EXPECT_FALSE(h.board().finishEff->activeSelf());
    h.Millis(200);
    EXPECT_TRUE(h.board().finishEff->activeSelf()) << "m x 200 ms";
    EXPECT_TRUE(wins.at.empty());
    h.Millis(200);
    ASSERT_EQ(wins.at.size(), 1u);
    EXPECT_EQ(wins.at[0] - start, 800'000) << "(m + 1) x 200 ms with m = 3";
    EXPECT_EQ(h.board().blockLayer, 72);
    ExpectSolved();
    EXPECT_TRUE(h.game().Is_Game_Over);
}

TEST_F(HintTest, ACorrectPrefixStaysAndAWrongPieceIsLiftedAndPlacedAgain) {
    PlaceAt(0, level().answerPosition[0]);
    // Piece 2 on the board but out of order: it is lifted, then placed after piece 1.
    PlaceAt(2, {-3, 3});
    ASSERT_EQ(h.board().inputBlocks.size(), 2u);
    ASSERT_TRUE(h.board().GetHint());
    EXPECT_TRUE(piece(2).IsMoving()) << "glides back to the tray";
    h.Millis(800);
    ExpectSolved();
    ASSERT_EQ(wins.at.size(), 1u);
}

TEST_F(HintTest, ATurnedTrayPieceIsTurnedBackAndAFullCorrectBoardJustWins) {
    // One quarter turn leaves the piece at 270 degrees, so the hint has to add three more to bring
    // it back to 0.
    piece(0).RollingBlock();
    ASSERT_TRUE(h.board().GetHint());
    EXPECT_EQ(piece(0).transform().localEulerZ(), 0.0f) << "turned three more times";
    h.Millis(800);
    ExpectSolved();
    ASSERT_EQ(wins.at.size(), 1u);

    // Every piece placed correctly: nothing moves, the effect shows, the win after 200 ms.
    h.game().Now_Game_Restart();
    h.Millis(1000);
    for (std::size_t k = 0; k < 3; ++k)
        PlaceAt(k, level().answerPosition[k]);
    // Taken before the hint so that the last check can show that a hint with nothing to place
    // leaves it unchanged.
    const int layer = h.board().blockLayer;
    const std::int64_t start = h.scene->timeMicros();
    ASSERT_TRUE(h.board().GetHint());
    EXPECT_TRUE(h.board().finishEff->activeSelf());
    h.Millis(300);
    ASSERT_EQ(wins.at.size(), 2u);
    // With no piece left to place, m = 0 and (0 + 1) x 200 ms is 200'000 microseconds.
    EXPECT_EQ(wins.at[1] - start, 200'000);
    EXPECT_EQ(h.board().blockLayer, layer);
}

TEST_F(HintTest, IsRefusedWhileTheBoardIsBusyOrTheLevelIsOver) {
    ASSERT_TRUE(h.board().GetHint());
    EXPECT_FALSE(h.board().GetHint()) << "another hint runs";
    // Outlasts the 800 ms hint, so the next refusal comes from the won level and not from a hint
    // still running.
    h.Millis(1000);
    EXPECT_FALSE(h.board().GetHint()) << "the level is won";
    ASSERT_EQ(wins.at.size(), 1u);
    h.game().Now_Game_Restart();
    EXPECT_FALSE(h.board().GetHint()) << "the opening sequence runs";
    h.Millis(1000);
    // A completion check in progress refuses it too.
    for (std::size_t k = 0; k < 3; ++k)
        PlaceAt(k, level().answerPosition[k]);
    // Starts the completion check directly. The refused hint must not disturb it: the second win
    // still arrives below.
    h.board().Check_Board_Info({}, piece(2));
    EXPECT_FALSE(h.board().GetHint());
    h.Millis(1000);
    EXPECT_EQ(wins.at.size(), 2u);
}

TEST_F(HintTest, APieceInTheHandIsSentHomeBeforeTheHintPlacesIt) {
    InputManager& input = *InputManager::Instance();
    // Makes the input manager hold the piece without a touch, and the next line moves it to where
    // a finger might have dragged it.
    input.draggedBlock = h.scene->HandleOf(piece(0));
    piece(0).transform().SetPosition({-1, -1, -2});
    ASSERT_TRUE(h.board().GetHint());
    // The hold must be released as soon as the hint starts, since the same piece is about to be
    // placed by it.
    EXPECT_FALSE(input.draggedBlock.alive());
    h.Millis(1000);
    ExpectSolved();
}

}  // namespace
