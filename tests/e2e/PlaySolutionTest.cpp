// Starts the game headless, plays the shipped levels by entering each piece of the solution
// through the board's own operations, and sees the win recorded.
#include <gtest/gtest.h>

#include <cmath>

#include "game/puzzle/GameConstManager.h"
#include "game/support/EventManager.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

struct WinCounter {
    int wins = 0;
    void OnWin(const EventArgs&) { ++wins; }
};

// Turns the piece to its solution angle and puts it at its solution place, then enters it.
void PlacePiece(BoardManager& board, Level& level, std::size_t k) {
    Block& piece = *level.answerBlocks[k];
    int turns = 0;
    const float target = engine::Transform::NormaliseAngle(level.answerDirection[k]);
    // The angles are compared exactly, so a roll has to land on the very value NormaliseAngle
    // returns. Three rolls pass (turns reads 1, 2, 3); a fourth fails the assert, which leaves
    // this function instead of looping on an angle that is not reached.
    while (piece.transform().localEulerZ() != target) {
        piece.RollingBlock();
        ASSERT_LT(++turns, 4) << "angle " << level.answerDirection[k] << " is not a quarter turn";
    }
    const engine::Vector2 p = level.answerPosition[k];
    piece.SetPosNow({p.x, p.y, -1});
    const Block& placed = piece;
    // The first and last cells give the two points for the range check, so they are read after the
    // move above.
    engine::Vector3 o = placed.blockTiles.front()->transform().position();
    engine::Vector3 e = placed.blockTiles.back()->transform().position();
    ASSERT_TRUE(board.Check_In_Range({o.x, o.y}, {e.x, e.y})) << "piece " << k;
    ASSERT_TRUE(board.Check_Is_Match(piece)) << "piece " << k;
    board.EnterBlock(piece);
    board.Check_Board_Info(piece.transform().position(), piece);
}

TEST(PlaySolutionTest, EveryShippedLevelIsWonByItsSolution) {
    GameHarness h(PLUGBOARD_ASSETS_DIR);
    h.Start();
    ASSERT_EQ(h.game().now_Level_Index, 0);
    WinCounter counter;
    EventManager::Add_Listener(GameConstManager::gameWin,
                               Listener::Of(&counter, &WinCounter::OnWin));
    const int levels = h.board().BuildableLevelCount();
    ASSERT_GE(levels, 3);
    for (int i = 0; i < levels; ++i) {
        SCOPED_TRACE("level index " + std::to_string(i));
        h.game().now_Level_Index = i;
        h.game().Now_Game_Start(true);
        Level& level = *h.board().NowLevel;
        // Four pieces give 200 * 4 + 300 = 1100 ms. The pause flag must be down by then, as the
        // pieces are entered straight after.
        h.Millis(200 * static_cast<int>(level.answerBlocks.size()) + 300);  // opening sequence
        ASSERT_FALSE(h.game().Is_Game_Paused);
        for (std::size_t k = 0; k < level.answerBlocks.size(); ++k)
            PlacePiece(h.board(), level, k);
        h.Millis(200 * static_cast<int>(level.answerBlocks.size()) + 20);
        // The counter runs across the whole test, so index 2 expects 3 wins; a missed or doubled
        // win shows here.
        EXPECT_EQ(counter.wins, i + 1);
        EXPECT_TRUE(h.game().Is_Game_Over);
        EXPECT_TRUE(h.saved().GetLevelData(i)->unlock);
        h.game().To_Reset_Game_Objects();
        h.Frames(1);
    }
    // Indices start at 0, so winning the last level, levels - 1, must leave the saved index one
    // past it.
    EXPECT_EQ(h.saved().GetNowLevelIndex(), levels);
}

}  // namespace
