// The solver's board model against the game's own BoardManager: the solver's solutions play
// through the real board, and both give the same verdict on every placement along the way.
#include <gtest/gtest.h>

#include <string>

#include "game/puzzle/GameConstManager.h"
#include "game/support/EventManager.h"
#include "tests/support/GameHarness.h"
#include "tools/solver/LevelSet.h"

namespace {

using testsupport::GameHarness;

struct WinCounter {
    int wins = 0;
    void OnWin(const EventArgs&) { ++wins; }
};

// Quarter turns from the tray angle until the piece stands at the placement's angle.
void TurnTo(Block& piece, int turns) {
    const float target = solver::AngleOf(turns);
    for (int i = 0; i < 4 && piece.transform().localEulerZ() != target; ++i)
        piece.RollingBlock();
    ASSERT_EQ(piece.transform().localEulerZ(), target);
}

// What the game says of the piece resting centred there: the range test, then the fit test.
bool BoardAccepts(const BoardManager& board, Block& piece, engine::Vector2 centre) {
    piece.SetPosNow({centre.x, centre.y, -1});
    const Block& p = piece;
    const engine::Vector3 o = p.blockTiles.front()->transform().position();
    const engine::Vector3 e = p.blockTiles.back()->transform().position();
    return board.Check_In_Range({o.x, o.y}, {e.x, e.y}) && board.Check_Is_Match(piece);
}

// Every unplaced piece, in every turn, at every corner square from one outside the board's
// lower left to one past its upper right: the model and the board must agree.
void CompareEveryPlacement(const BoardManager& board, Level& level, const solver::Puzzle& puzzle,
                           const solver::Board& model, const std::vector<bool>& placed,
                           int levelId) {
    for (std::size_t k = 0; k < puzzle.pieces.size(); ++k) {
        if (placed[k]) continue;
        Block& piece = *level.answerBlocks[k];
        for (int turns = 0; turns < 4; ++turns) {
            const solver::Piece turned = solver::Turned(puzzle.pieces[k], turns);
            for (int y = -1; y + turned.rows <= solver::kBoardSize + 1; ++y) {
                for (int x = -1; x + turned.columns <= solver::kBoardSize + 1; ++x) {
                    const solver::Placement at{static_cast<int>(k), turns, x, y};
                    const bool game =
                        BoardAccepts(board, piece, solver::CentreOf(puzzle.pieces[k], at));
                    ASSERT_EQ(model.Fits(turned, x, y), game)
                        << "level " << levelId << " piece " << k << " turns " << turns << " at ("
                        << x << ", " << y << ")";
                }
            }
            piece.RollingBlock();
        }
        piece.SetPosNow(piece.basePosition);
    }
}

TEST(SolverBoardTest, SolverSolutionsPlayThroughTheBoardWhichAgreesAtEveryStep) {
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    GameHarness h(PLUGBOARD_ASSETS_DIR);
    h.Start();
    WinCounter counter;
    const Listener listener = Listener::Of(&counter, &WinCounter::OnWin);
    EventManager::Add_Listener(GameConstManager::gameWin, listener);
    ASSERT_EQ(static_cast<int>(set.levels.size()), h.board().BuildableLevelCount());
    for (std::size_t i = 0; i < set.levels.size(); ++i) {
        const solver::LevelEntry& entry = set.levels[i];
        SCOPED_TRACE("level " + std::to_string(entry.id));
        const solver::Result result = solver::Solve(entry.puzzle);
        ASSERT_TRUE(result.solvable);

        h.game().now_Level_Index = static_cast<int>(i);
        h.game().Now_Game_Start(true);
        Level& level = *h.board().NowLevel;
        const int pieces = static_cast<int>(level.answerBlocks.size());
        h.Millis(200 * pieces + 300);  // opening sequence
        ASSERT_FALSE(h.game().Is_Game_Paused);

        solver::Board model(entry.puzzle.fixed);
        std::vector<bool> placed(entry.puzzle.pieces.size(), false);
        for (const solver::Placement& step : result.first) {
            CompareEveryPlacement(h.board(), level, entry.puzzle, model, placed, entry.id);
            if (HasFatalFailure()) return;
            Block& piece = *level.answerBlocks[static_cast<std::size_t>(step.piece)];
            TurnTo(piece, step.turns);
            const solver::Piece& unturned =
                entry.puzzle.pieces[static_cast<std::size_t>(step.piece)];
            ASSERT_TRUE(BoardAccepts(h.board(), piece, solver::CentreOf(unturned, step)));
            h.board().EnterBlock(piece);
            h.board().Check_Board_Info(piece.transform().position(), piece);
            model.Place(solver::Turned(unturned, step.turns), step.x, step.y);
            placed[static_cast<std::size_t>(step.piece)] = true;
        }
        h.Millis(200 * pieces + 20);
        EXPECT_EQ(counter.wins, static_cast<int>(i) + 1);
        h.game().To_Reset_Game_Objects();
        h.Frames(1);
    }
    EventManager::Remove_Listener(GameConstManager::gameWin, listener);
}

}  // namespace
