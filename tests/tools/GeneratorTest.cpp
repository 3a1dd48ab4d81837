// The generator's parts: level identity under the board's symmetries, the tray layout's screen
// limits, and candidates that always place piece by piece in tray order.
#include <gtest/gtest.h>

#include "game/levelgen/Generator.h"
#include "tools/solver/LevelSet.h"

namespace {

using solver::Cell;
using solver::Piece;
using solver::Puzzle;

// The level turned a quarter clockwise on the board, or mirrored left to right.
Puzzle Transformed(const Puzzle& p, bool mirror) {
    Puzzle out = p;
    for (solver::FixedCell& f : out.fixed) {
        if (mirror) {
            f.x = 6 - f.x;
            if (f.cell.dir % 2 == 1) f.cell.dir = 4 - f.cell.dir;
        } else {
            const int x = f.x;
            f.x = f.y;
            f.y = 6 - x;
            f.cell.dir = (f.cell.dir + 1) % 4;
        }
    }
    if (mirror) {
        for (Piece& piece : out.pieces) {
            Piece m = piece;
            for (int r = 0; r < piece.rows; ++r) {
                for (int c = 0; c < piece.columns; ++c) {
                    Cell cell = piece.cells[static_cast<std::size_t>(c + r * piece.columns)];
                    if (cell.dir % 2 == 1) cell.dir = 4 - cell.dir;
                    m.cells[static_cast<std::size_t>(piece.columns - 1 - c + r * piece.columns)] =
                        cell;
                }
            }
            piece = m;
        }
    }
    return out;
}

TEST(GeneratorTest, SignatureIgnoresTheBoardsSymmetriesAndPieceTurns) {
    Puzzle level;
    level.fixed = {{0, 0, {}}, {1, 4, {solver::kSlot, 2, 1}}, {5, 2, {solver::kWall, 0, 0}}};
    level.pieces = {{2, 1, {{solver::kPlug, 2, 3}, {solver::kSlot, 1, 0}}},
                    {1, 1, {{solver::kPlug, 1, 0}}}};
    const std::string base = generator::Signature(level);
    EXPECT_EQ(generator::Signature(Transformed(level, false)), base);
    EXPECT_EQ(generator::Signature(Transformed(Transformed(level, false), true)), base);
    Puzzle turnedPiece = level;
    turnedPiece.pieces[0] = solver::Turned(level.pieces[0], 1);
    std::swap(turnedPiece.pieces[0], turnedPiece.pieces[1]);
    EXPECT_EQ(generator::Signature(turnedPiece), base);

    Puzzle otherFacing = level;
    otherFacing.fixed[1].cell.dir = 2;
    EXPECT_NE(generator::Signature(otherFacing), base);
    Puzzle bareEntry = level;
    bareEntry.fixed.erase(bareEntry.fixed.begin());  // a blank fixed cell is a bare square
    EXPECT_EQ(generator::Signature(bareEntry), base);
}

TEST(GeneratorTest, TrayLayoutKeepsToTheScreen) {
    const auto templates = scene::PieceShapes(scene::LoadPieceTemplates(PLUGBOARD_ASSETS_DIR));
    auto named = [&](const std::string& name) {
        for (const auto& t : templates) {
            if (t.name == name) return &t;
        }
        throw std::runtime_error("no template " + name);
    };
    // Three four-long pieces side by side are wider than the phone.
    EXPECT_FALSE(generator::LayOutTray({named("4x1"), named("4x1"), named("4x1")}));
    // Places hold each piece's longest side both ways, so a tap never makes two meet: three
    // three-long pieces stand 3.3 apart and the first row's top, turned, is at world 1.2.
    const auto two = generator::LayOutTray(
        {named("3x2"), named("3x2"), named("3x2"), named("2x2"), named("3x1")});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->len + two->wGap, 330);
    EXPECT_EQ(two->startY + 150, -380);
    EXPECT_EQ(two->height + two->hGap, 330);
    // A four-long piece over a second row pushes that row's cable bases off the tablet.
    EXPECT_FALSE(generator::LayOutTray({named("4x1"), named("2x1"), named("1x1"), named("3x2")}));
    EXPECT_TRUE(generator::LayOutTray({named("2x1"), named("2x1"), named("2x1"), named("3x3")}));
}

TEST(GeneratorTest, CandidatesPlaceInTrayOrderFromUnturnedTrayPieces) {
    const auto templates = scene::PieceShapes(scene::LoadPieceTemplates(PLUGBOARD_ASSETS_DIR));
    for (const generator::Recipe& recipe : generator::Curve()) {
        if (recipe.id % 7 != 1) continue;  // a spread of the curve keeps this quick
        for (std::uint32_t seed = 0; seed < 5; ++seed) {
            SCOPED_TRACE("level " + std::to_string(recipe.id) + " seed " + std::to_string(seed));
            const auto level = generator::Build(recipe, templates, seed);
            if (!level) continue;
            ASSERT_EQ(level->puzzle.pieces.size(), static_cast<std::size_t>(recipe.pieces));
            EXPECT_TRUE(solver::PlaysThrough(level->puzzle, level->solution));
            ASSERT_FALSE(level->puzzle.fixed.empty());
            EXPECT_EQ(level->puzzle.fixed[0].x, 0);
            EXPECT_EQ(level->puzzle.fixed[0].y, 0);
            for (std::size_t k = 0; k < level->solution.size(); ++k) {
                if (!recipe.turns) {
                    EXPECT_EQ(level->solution[k].turns, 0);
                }
                // The table codes are the unturned piece's.
                const auto& tmpl = templates[static_cast<std::size_t>(level->templates[k])];
                EXPECT_EQ(level->puzzle.pieces[k].columns, tmpl.columns);
                EXPECT_EQ(level->tiles[k].size(), level->puzzle.pieces[k].cells.size());
            }
            const auto again = generator::Build(recipe, templates, seed);
            ASSERT_TRUE(again);
            EXPECT_EQ(generator::LevelText(*again), generator::LevelText(*level));
        }
    }
}

}  // namespace
