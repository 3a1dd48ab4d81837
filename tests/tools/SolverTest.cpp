// The solver on small boards whose answers are known by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/levelgen/Solver.h"

namespace {

using solver::Cell;
using solver::FixedCell;
using solver::Piece;
using solver::Puzzle;

enum Facing { kDown = 0, kLeft = 1, kUp = 2, kRight = 3 };
enum Kind { kDouble = 1, kTriple = 2, kCross = 3 };

Cell Plug(int kind, int dir) {
    return {solver::kPlug, kind, dir};
}
Cell Slot(int kind, int dir) {
    return {solver::kSlot, kind, dir};
}
Cell Wall() {
    return {solver::kWall, 0, 0};
}
FixedCell At(int x, int y, Cell c) {
    return {x, y, c};
}

struct Case {
    std::string name;
    Puzzle puzzle;
    int solutions;  // 0: unsolvable
};

std::vector<Case> Cases() {
    const Piece doubleDown{1, 1, {Plug(kDouble, kDown)}};
    return {
        {"DoublePlugFitsEitherWayRound", {{At(3, 3, Slot(kDouble, kDown))}, {doubleDown}}, 2},
        {"DoublePlugFitsTripleSocketOnItsAxis",
         {{At(3, 3, Slot(kTriple, kLeft))}, {doubleDown}},
         2},
        {"CrossPlugFitsInEveryFacing",
         {{At(3, 3, Slot(kCross, kUp))}, {{1, 1, {Plug(kCross, kDown)}}}},
         4},
        {"TriplePlugFitsOnlyTheSameFacing",
         {{At(3, 3, Slot(kTriple, kUp))}, {{1, 1, {Plug(kTriple, kDown)}}}},
         1},
        {"TriplePlugNeverFitsDoubleSocket",
         {{At(3, 3, Slot(kDouble, kDown))}, {{1, 1, {Plug(kTriple, kDown)}}}},
         0},
        {"DoublePlugNeverFitsCrossSocket", {{At(3, 3, Slot(kCross, kDown))}, {doubleDown}}, 0},
        // The plug faces left only after two turns, which put it on the piece's right: it would
        // have to hang off the board's left edge to reach the corner socket.
        {"TripleThatCannotBeTurnedToFit",
         {{At(0, 0, Slot(kTriple, kLeft))},
          {{2, 1, {Plug(kTriple, kRight), Slot(kDouble, kDown)}}}},
         0},
        {"SameTripleOneSquareIn",
         {{At(1, 0, Slot(kTriple, kLeft))},
          {{2, 1, {Plug(kTriple, kRight), Slot(kDouble, kDown)}}}},
         1},
        {"PlacedPlugBlocksTheSocketItTook",
         {{At(3, 3, Slot(kDouble, kDown))}, {doubleDown, doubleDown}},
         0},
        {"FixedWallBlocksTheOnlyWayIn",
         {{At(0, 0, Slot(kDouble, kDown)), At(1, 0, Wall())},
          {{2, 1, {Plug(kDouble, kDown), Slot(kDouble, kDown)}}}},
         0},
        // A sits with its plug in one socket and its hidden wall cell either beside it or over
        // the other socket; only the first leaves B a socket, in two facings each.
        {"HiddenWallCellOfAPieceBlocks",
         {{At(3, 3, Slot(kDouble, kDown)), At(4, 3, Slot(kDouble, kDown))},
          {{2, 1, {Plug(kDouble, kDown), Wall()}}, doubleDown}},
         4},
        // Each piece turns to face either socket: two final placements, each reached in two
        // orders, counted once.
        {"OrderDoesNotMultiplySolutions",
         {{At(1, 1, Slot(kTriple, kUp)), At(5, 5, Slot(kTriple, kDown))},
          {{1, 1, {Plug(kTriple, kUp)}}, {1, 1, {Plug(kTriple, kDown)}}}},
         2},
        // B only fits A's socket; B first into the fixed socket leaves A nowhere.
        {"StackingOntoAPlacedPiece",
         {{At(3, 3, Slot(kDouble, kDown))},
          {{2, 1, {Plug(kDouble, kDown), Slot(kDouble, kDown)}}, doubleDown}},
         4},
    };
}

TEST(SolverTest, HandMadeCasesHaveTheKnownAnswer) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const solver::Result r = solver::Solve(c.puzzle);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.solvable, c.solutions > 0);
        EXPECT_EQ(r.solutions, c.solutions);
        if (r.solvable) {
            EXPECT_TRUE(solver::PlaysThrough(c.puzzle, r.first));
        }
    }
}

TEST(SolverTest, OptionsRestrictTurnsStackingAndOrder) {
    const Puzzle triple{{At(3, 3, Slot(kTriple, kUp))}, {{1, 1, {Plug(kTriple, kDown)}}}};
    solver::Options noTurns;
    noTurns.allowTurns = false;
    EXPECT_FALSE(solver::Solve(triple, noTurns).solvable);

    const Piece doubleDown{1, 1, {Plug(kDouble, kDown)}};
    const Piece carrier{2, 1, {Plug(kDouble, kDown), Slot(kDouble, kDown)}};
    const Puzzle stack{{At(3, 3, Slot(kDouble, kDown))}, {carrier, doubleDown}};
    solver::Options noStacking;
    noStacking.allowStacking = false;
    EXPECT_FALSE(solver::Solve(stack, noStacking).solvable);

    solver::Options trayOrder;
    trayOrder.trayOrder = true;
    EXPECT_TRUE(solver::Solve(stack, trayOrder).solvable);
    const Puzzle reversed{stack.fixed, {doubleDown, carrier}};
    EXPECT_TRUE(solver::Solve(reversed).solvable);
    EXPECT_FALSE(solver::Solve(reversed, trayOrder).solvable);
    // The first solution comes with an order that places it.
    const solver::Result any = solver::Solve(reversed);
    ASSERT_EQ(any.first.size(), 2u);
    EXPECT_EQ(any.first[0].piece, 1);
    EXPECT_TRUE(solver::PlaysThrough(reversed, any.first));
}

TEST(SolverTest, LayoutsCountWhatAPlayerCanTellApartAndTurnsTheFewestTaps) {
    const Piece tripleDown{1, 1, {Plug(kTriple, kDown)}};
    // Two alike pieces on two sockets: two placements, one look.
    const Puzzle alike{{At(1, 1, Slot(kTriple, kRight)), At(5, 5, Slot(kTriple, kRight))},
                       {tripleDown, tripleDown}};
    // A cross plug fits in all four facings, each a different look; none needs a tap.
    const Puzzle cross{{At(3, 3, Slot(kCross, kUp))}, {{1, 1, {Plug(kCross, kDown)}}}};
    // The triple plug must face right: three taps, as taps only turn clockwise.
    const Puzzle triple{{At(3, 3, Slot(kTriple, kRight))}, {{1, 1, {Plug(kTriple, kDown)}}}};
    // A 2 x 1 piece whose plug faces left after one tap reaches the socket only then.
    const Puzzle oneTap{{At(0, 3, Slot(kTriple, kLeft))},
                        {{2, 1, {Slot(kDouble, kDown), Plug(kTriple, kDown)}}}};
    struct Row {
        const char* name;
        const Puzzle& puzzle;
        int solutions, layouts, fewestTurns;
    };
    for (const Row& row : {Row{"alike", alike, 2, 1, 6}, Row{"cross", cross, 4, 4, 0},
                           Row{"triple", triple, 1, 1, 3}, Row{"oneTap", oneTap, 1, 1, 1}}) {
        SCOPED_TRACE(row.name);
        const solver::Result r = solver::Solve(row.puzzle);
        EXPECT_EQ(r.solutions, row.solutions);
        EXPECT_EQ(r.layouts, row.layouts);
        EXPECT_EQ(r.fewestTurns, row.fewestTurns);
    }
    Puzzle none = triple;
    none.fixed[0].cell = Slot(kDouble, kDown);
    EXPECT_EQ(solver::Solve(none).fewestTurns, -1);
}

TEST(SolverTest, CapsStopTheCount) {
    // A cross plug piece over any of eight cross sockets: 32 placements.
    Puzzle many;
    for (int x = 0; x < 7; ++x)
        many.fixed.push_back(At(x, 2, Slot(kCross, kDown)));
    many.fixed.push_back(At(3, 5, Slot(kCross, kDown)));
    many.pieces.push_back({1, 1, {Plug(kCross, kDown)}});
    EXPECT_EQ(solver::Solve(many).solutions, 32);
    solver::Options capped;
    capped.solutionCap = 5;
    const solver::Result r = solver::Solve(many, capped);
    EXPECT_EQ(r.solutions, 5);
    EXPECT_TRUE(r.capped);
    solver::Options fewNodes;
    fewNodes.nodeCap = 3;
    EXPECT_FALSE(solver::Solve(many, fewNodes).complete);
}

TEST(SolverTest, TurnReordersCellsAndFacingsAsThePieceDoes) {
    // Cells a..f of a 3 x 2 piece, a, b, c the bottom row, told apart by kind and facing.
    Piece p{3, 2, {}};
    for (int i = 0; i < 6; ++i)
        p.cells.push_back(Slot(1 + i % 3, i / 3));
    const Piece t = solver::Turned(p, 1);
    EXPECT_EQ(t.columns, 2);
    EXPECT_EQ(t.rows, 3);
    const int order[] = {2, 5, 1, 4, 0, 3};  // c, f, b, e, a, d
    for (int i = 0; i < 6; ++i) {
        Cell expected = p.cells[static_cast<std::size_t>(order[i])];
        expected.dir = (expected.dir + 1) % 4;
        EXPECT_EQ(t.cells[static_cast<std::size_t>(i)], expected) << i;
    }
    EXPECT_EQ(solver::Turned(p, 4), p);
    EXPECT_EQ(solver::Turned(solver::Turned(p, 3), 1), p);
}

TEST(SolverTest, BoardRejectsPiecesOffTheEdge) {
    const Piece wide{3, 1, {Plug(kDouble, kDown), Slot(kDouble, kDown), Slot(kDouble, kDown)}};
    solver::Board board({At(6, 0, Slot(kDouble, kDown)), At(4, 6, Slot(kDouble, kDown))});
    EXPECT_FALSE(board.Fits(wide, 6, 0));  // two cells past the right edge
    EXPECT_FALSE(board.Fits(wide, 4, 7));  // above the top row
    EXPECT_TRUE(board.Fits(wide, 4, 6));   // flush with the top right corner
    EXPECT_FALSE(board.Fits(wide, -1, 0));
}

}  // namespace
