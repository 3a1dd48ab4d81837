// The rules on the board through the real BoardManager: fit, blocking, stacking and lifting,
// range, completion timing.
#include <gtest/gtest.h>

#include <tuple>

#include "game/effects/BlockScaleAnimation.h"
#include "game/puzzle/GameConstManager.h"
#include "game/support/EventManager.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Notes the scene time of every win event, so a test can check both how often the event came and
// when. The scene pointer must be set before the first event arrives.
struct WinCounter {
    std::vector<std::int64_t> at;
    engine::Scene* scene = nullptr;
    void OnWin(const EventArgs&) { at.push_back(scene->timeMicros()); }
};

// Level index 1 of the fixture set: tray pieces 1x1, 2x1, 1x1 (tests/fixtures/assets/levels).
class BoardRulesTest : public ::testing::Test {
protected:
    // Starts the level and waits until input would be accepted. The check at the end stops a test
    // early if the game is still paused.
    void SetUp() override {
        h.Start();
        h.game().now_Level_Index = 1;
        h.game().Now_Game_Start(true);
        h.Millis(1000);  // past the opening sequence
        ASSERT_FALSE(h.game().Is_Game_Paused);
    }
    // Listeners are held by EventManager itself and not by the harness, so they would outlive the
    // test and point at a counter that no longer exists.
    void TearDown() override { EventManager::To_Remove_All_Events(); }

    Level& level() { return *h.board().NowLevel; }
    Block& piece(std::size_t k) { return *level().answerBlocks.at(k); }
    BlockTile& top(int x, int y) { return h.board().TopAt({x, y}); }

    // Puts the piece so that its lowest-left cell lies over square (x, y).
    void MoveOver(Block& b, int x, int y) {
        const float w = b.size.x, hgt = b.size.y;
        // A position names the centre of the piece. A piece two wide over (2, 2) goes to x = 2 - 3
        // + 0.5 = -0.5 and y = -1, which puts its cells at x = -1 and 0, the centres of columns 2
        // and 3.
        b.SetPosNow({static_cast<float>(x) - 3 + (w - 1) / 2,
                     static_cast<float>(y) - 3 + (hgt - 1) / 2, -2});
    }
    // Sets just the fields and leaves sprite and rotation alone, so a test can give any cell any
    // role, whatever the fixture level contains.
    void SetCell(BlockTile& t, BlockType type, PlugType kind, Dir dir) {
        t.blockType = type;
        t.plugType = kind;
        t.curDir = dir;
    }
    // Moves, checks and enters a piece as a drop would.
    bool Drop(Block& b, int x, int y) {
        MoveOver(b, x, y);
        // The first and last tiles stand for two opposite corners of the piece. The range is
        // tested first, so the fit is never asked for a piece outside the board. On a refusal the
        // piece stays where it was moved but is not entered.
        auto o = b.blockTiles.front()->transform().position();
        auto e = b.blockTiles.back()->transform().position();
        if (!h.board().Check_In_Range({o.x, o.y}, {e.x, e.y}) || !h.board().Check_Is_Match(b))
            return false;
        h.board().EnterBlock(b);
        return true;
    }

    GameHarness h;
};

// Tries all 144 pairs of 3 plug kinds, 3 socket kinds and 4 facings each. The piece is never
// entered, so (3, 3) keeps the same top cell throughout.
TEST_F(BoardRulesTest, FitTableForEveryKindAndFacing) {
    Block& p = piece(0);  // 1x1
    BlockTile& plug = p.Tile(0);
    const PlugType kinds[] = {PlugType::DoubleType, PlugType::TripleType, PlugType::CrossType};
    for (PlugType pk : kinds) {
        for (PlugType sk : kinds) {
            for (int pd = 0; pd < 4; ++pd) {
                for (int sd = 0; sd < 4; ++sd) {
                    SetCell(plug, BlockType::Plug, pk, static_cast<Dir>(pd));
                    SetCell(top(3, 3), BlockType::Slot, sk, static_cast<Dir>(sd));
                    MoveOver(p, 3, 3);
                    // Facings 0 and 2 lie on one axis, 1 and 3 on the other.
                    const bool sameAxis = (pd % 2) == (sd % 2);
                    bool expected = false;
                    // A double plug fits double and triple sockets on its axis, a triple plug
                    // needs a triple socket with the same facing, and a cross plug fits a cross
                    // socket whichever way either faces. A double plug facing 0 thus fits a triple
                    // socket facing 2, while a triple plug facing 0 does not. In all, 16 + 4 + 16
                    // = 36 pairs fit.
                    if (pk == PlugType::DoubleType)
                        expected = sk != PlugType::CrossType && sameAxis;
                    if (pk == PlugType::TripleType)
                        expected = sk == PlugType::TripleType && pd == sd;
                    if (pk == PlugType::CrossType) expected = sk == PlugType::CrossType;
                    EXPECT_EQ(h.board().Check_Is_Match(p), expected)
                        << "plug " << static_cast<int>(pk) << "/" << pd << " socket "
                        << static_cast<int>(sk) << "/" << sd;
                }
            }
        }
    }
}

TEST_F(BoardRulesTest, WallsAndPlugsBlockAndOneFittingPlugIsEnough) {
    Block& p = piece(1);  // 2x1: cells (x, y) and (x + 1, y)
    SetCell(p.Tile(0), BlockType::Plug, PlugType::DoubleType, Dir::dirDown);
    SetCell(p.Tile(1), BlockType::Plug, PlugType::CrossType, Dir::dirDown);
    // Down and up share an axis, so the first plug fits this socket. It goes on fitting in the
    // checks that follow, which vary what lies under or in the second cell.
    SetCell(top(2, 2), BlockType::Slot, PlugType::DoubleType, Dir::dirUp);
    MoveOver(p, 2, 2);
    EXPECT_TRUE(h.board().Check_Is_Match(p)) << "one plug fits, the other lies over nothing";
    SetCell(top(3, 2), BlockType::Slot, PlugType::TripleType, Dir::dirUp);
    EXPECT_TRUE(h.board().Check_Is_Match(p)) << "a plug that does not fit does not spoil it";
    // The first cell still fits here, so the refusal comes from the blocker under the second cell
    // alone: one blocked cell outweighs a fitting plug.
    for (BlockType blocker : {BlockType::Wall, BlockType::Plug}) {
        SetCell(top(3, 2), blocker, PlugType::None, Dir::dirDown);
        EXPECT_FALSE(h.board().Check_Is_Match(p)) << static_cast<int>(blocker);
    }
    // A hidden wall cell of the piece counts too: over a plug it may not rest.
    SetCell(top(3, 2), BlockType::Plug, PlugType::DoubleType, Dir::dirDown);
    SetCell(p.Tile(1), BlockType::Wall, PlugType::None, Dir::dirDown);
    EXPECT_FALSE(h.board().Check_Is_Match(p));
    // A socket over another socket is fine when a plug fits elsewhere.
    SetCell(top(3, 2), BlockType::Slot, PlugType::DoubleType, Dir::dirDown);
    SetCell(p.Tile(1), BlockType::Slot, PlugType::DoubleType, Dir::dirDown);
    EXPECT_TRUE(h.board().Check_Is_Match(p));
    // Plugs over empty squares only: no fit.
    MoveOver(p, 4, 4);
    EXPECT_FALSE(h.board().Check_Is_Match(p));
    // IsUpBlockTile asks about something other than the fit: it is false over these empty squares
    // and true again over the two sockets.
    EXPECT_FALSE(h.board().IsUpBlockTile(p));
    MoveOver(p, 2, 2);
    EXPECT_TRUE(h.board().IsUpBlockTile(p));
}

TEST_F(BoardRulesTest, RangeAcceptsTheBoardEdgesButNotColumnOrRowSeven) {
    const engine::Vector3 r = level().blocks[0]->transform().position();  // centre of (0, 0)
    // Corners are given relative to the centre of (0, 0), so the board reaches from -0.5 up to,
    // but not including, 6.5 on both axes.
    auto in = [&](float ox, float oy, float ex, float ey) {
        return h.board().Check_In_Range({r.x + ox, r.y + oy}, {r.x + ex, r.y + ey});
    };
    EXPECT_TRUE(in(0, 0, 6, 6));
    EXPECT_TRUE(in(-0.5f, -0.5f, 6.49f, 6.49f));  // left and bottom edges included
    EXPECT_FALSE(in(-0.51f, 0, 1, 1));
    EXPECT_FALSE(in(0, -0.51f, 1, 1));
    EXPECT_FALSE(in(0, 0, 6.51f, 1));
    // Exactly on the right or top outer edge: the cell would index column or row 7.
    EXPECT_FALSE(in(0, 0, 6.5f, 1));
    EXPECT_FALSE(in(0, 0, 1, 6.5f));
    // Every comparison with NaN is false, so a check written as "is it outside" would let this
    // through; it must be refused.
    EXPECT_FALSE(h.board().Check_In_Range({NAN, 0}, {1, 1}));
    // TopAt throws for a square off the board, which is why the range check has to refuse anything
    // that would give column 7.
    EXPECT_THROW(h.board().TopAt({7, 0}), std::out_of_range);
}

TEST_F(BoardRulesTest, LiftingTheBottomOfAStackOfThreeLiftsAllThree) {
    Block& bottom = piece(1);  // 2x1
    Block& middle = piece(0);  // 1x1
    Block& upper = piece(2);   // 1x1
    // The stack is built on square (3, 2): the second cell of the bottom piece, then the middle
    // piece, then the upper one. The first cell of the bottom piece holds it in the socket at (2,
    // 2).
    SetCell(top(2, 2), BlockType::Slot, PlugType::DoubleType, Dir::dirUp);
    SetCell(bottom.Tile(0), BlockType::Plug, PlugType::DoubleType, Dir::dirDown);
    SetCell(bottom.Tile(1), BlockType::Slot, PlugType::DoubleType, Dir::dirDown);
    SetCell(middle.Tile(0), BlockType::Slot, PlugType::DoubleType, Dir::dirDown);
    SetCell(upper.Tile(0), BlockType::Plug, PlugType::DoubleType, Dir::dirUp);
    ASSERT_TRUE(Drop(bottom, 2, 2));
    // The middle piece is a socket: it needs a plug beneath to be allowed, so make it one.
    SetCell(middle.Tile(0), BlockType::Plug, PlugType::DoubleType, Dir::dirDown);
    ASSERT_TRUE(Drop(middle, 3, 2));
    // Back to a socket, so that the upper piece's plug has something to fit into.
    SetCell(middle.Tile(0), BlockType::Slot, PlugType::DoubleType, Dir::dirDown);
    ASSERT_TRUE(Drop(upper, 3, 2));
    EXPECT_EQ(h.board().inputBlocks.size(), 3u);
    // The layer rises by one for each piece entered: 66 + 3 = 69.
    EXPECT_EQ(h.board().blockLayer, 69);
    EXPECT_EQ(&top(3, 2), &upper.Tile(0));
    // Each tile keeps a link to the one directly beneath it, and these links form the chain upper,
    // middle, bottom on this square.
    EXPECT_EQ(upper.Tile(0).down_BlockTile.get(), &middle.Tile(0));
    EXPECT_EQ(middle.Tile(0).down_BlockTile.get(), &bottom.Tile(1));

    h.board().RemoveBlock(bottom);
    // Taking out the bottom piece also takes out the pieces resting on it, and the layer goes down
    // by all three.
    EXPECT_TRUE(h.board().inputBlocks.empty());
    EXPECT_EQ(h.board().blockLayer, 66);
    EXPECT_EQ(top(3, 2).blockType, BlockType::None);  // the base cell again
    // The socket set at the start of the test shows again once the plug that covered it is gone.
    EXPECT_EQ(top(2, 2).plugType, PlugType::DoubleType);
    for (Block* b : {&bottom, &middle, &upper}) {
        for (auto& t : b->blockTiles)
            EXPECT_FALSE(t->isOnBoard);
    }
    EXPECT_FALSE(bottom.IsMoving()) << "the lifted piece stays for its caller to move";
    EXPECT_TRUE(middle.IsMoving());
    EXPECT_TRUE(upper.IsMoving());
    // Long enough for the two pieces that were thrown off to get back to their base positions.
    h.Millis(300);
    EXPECT_EQ(middle.transform().localPosition(), middle.basePosition);
    EXPECT_EQ(upper.transform().localPosition(), upper.basePosition);
    // Lifting a piece that is not on the board changes nothing.
    h.board().RemoveBlock(bottom);
    // A second removal must not count the layer down below its starting value.
    EXPECT_EQ(h.board().blockLayer, 66);
}

TEST_F(BoardRulesTest, CompletionPulsesEvery200msAndWinsAfterThemAll) {
    WinCounter wins{{}, h.scene.get()};
    EventManager::Add_Listener(GameConstManager::gameWin, Listener::Of(&wins, &WinCounter::OnWin));
    // Puts every piece straight on its answer position and enters it, without the range and fit
    // checks of Drop, so the test depends on the completion logic and not on the fit rules.
    for (std::size_t k = 0; k < level().answerBlocks.size(); ++k) {
        Block& b = piece(k);
        const engine::Vector2 p = level().answerPosition[k];
        b.SetPosNow({p.x, p.y, -1});
        h.board().EnterBlock(b);
    }
    // Entering the pieces does not finish the level; the check on the next line does, so times are
    // measured from here.
    const std::int64_t dropped = h.scene->timeMicros();
    h.board().Check_Board_Info({}, piece(2));
    // The game is paused at once, before the pulses have run, so the board cannot be changed while
    // the win is on its way.
    EXPECT_TRUE(h.game().Is_Game_Paused);
    // Pulse k starts k * 200 ms after the drop: its scale component runs from then.
    std::vector<std::int64_t> pulseStarts;
    // Remembers which pieces have already pulsed, so just the first frame of each pulse is
    // recorded even though the component stays enabled for a while.
    std::vector<bool> seen(3, false);
    for (int f = 0; f < 80; ++f) {
        // Looks before the frame advances, which is how the first pulse is found at time 0.
        for (std::size_t k = 0; k < 3; ++k) {
            if (!seen[k] && piece(k).gameObject().GetComponent<BlockScaleAnimation>()->enabled()) {
                seen[k] = true;
                pulseStarts.push_back(h.scene->timeMicros() - dropped);
            }
        }
        h.Frames(1);
    }
    EXPECT_EQ(pulseStarts, (std::vector<std::int64_t>{0, 200'000, 400'000}));
    ASSERT_EQ(wins.at.size(), 1u);
    // Three pieces at 200 ms each: the win follows one interval after the last pulse starts at 400
    // ms.
    EXPECT_EQ(wins.at[0] - dropped, 600'000);
    EXPECT_TRUE(h.game().Is_Game_Over);
    EXPECT_TRUE(h.board().finishEff->activeSelf());
}

TEST_F(BoardRulesTest, AnUnfinishedBoardIsNotComplete) {
    // One of the three pieces is in its right place, the others are still in the tray.
    Block& b = piece(0);
    const engine::Vector2 p = level().answerPosition[0];
    b.SetPosNow({p.x, p.y, -1});
    h.board().EnterBlock(b);
    h.board().Check_Board_Info({}, b);
    // Waits well past the 600 ms a finished board takes to win, so a late win would be noticed as
    // well.
    h.Millis(1000);
    EXPECT_FALSE(h.game().Is_Game_Over);
    EXPECT_FALSE(h.game().Is_Game_Paused);
}

TEST(BoardHelpersTest, FloatArrayAndRand) {
    engine::HeadlessPlatform platform;
    engine::Scene scene(&platform);
    // No value at all is returned while "scores" itself is not stored, which keeps a missing array
    // apart from one full of zeros.
    EXPECT_FALSE(BoardManager::Get_Float_Array("scores", 3).has_value());
    platform.Preferences().SetFloat("scores", 1);
    // Elements are stored under their index followed by the name. "1scores" is left out here, and
    // that element is read as 0.
    platform.Preferences().SetFloat("0scores", 0.5f);
    platform.Preferences().SetFloat("2scores", 2.5f);
    EXPECT_EQ(BoardManager::Get_Float_Array("scores", 3), (std::vector<float>{0.5f, 0, 2.5f}));
    // The upper bound is not included, so the results are 0 to 4. With 2000 draws an even spread
    // gives about 400 each, and a value that never comes up points to a wrong range rather than
    // bad luck.
    std::vector<int> hits(5, 0);
    for (int i = 0; i < 2000; ++i) {
        int v = BoardManager::Rand(0, 5);
        // A fatal check, because the value is used as an index on the next line.
        ASSERT_TRUE(v >= 0 && v < 5) << v;
        ++hits[static_cast<size_t>(v)];
    }
    for (int n : hits)
        EXPECT_GT(n, 0);
}

}  // namespace
