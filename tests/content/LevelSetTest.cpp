// The shipped level set: table rows against the template files, every level solvable by its
// own solution, the guided first levels, trays on screen on both screens, no repeats, and the
// generator rebuilding the files byte for byte from the recorded seeds.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "game/leveldata/LevelConfigTable.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TouchDriver.h"
#include "tools/generator/Generate.h"
#include "tools/solver/LevelSet.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameHarness;
using testsupport::TouchDriver;

// The config table, the level files, the solver's set and the board's own count are all held to
// this number, so adding or removing a level means changing it too. Ids run from 1 to 50 and
// indices from 0 to 49.
constexpr int kLevelCount = 50;

// Binary mode keeps line endings untouched, which the byte for byte comparison needs. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LevelSetTest, TableRowsAgreeWithTheirTemplateFiles) {
    const auto templates = scene::LoadPieceTemplates(PLUGBOARD_ASSETS_DIR);
    const auto files = scene::LoadLevelTemplates(PLUGBOARD_ASSETS_DIR);
    engine::HeadlessPlatform platform(PLUGBOARD_ASSETS_DIR);
    LevelConfigTable table;
    table.InitTableInfo(platform);
    ASSERT_EQ(table.levelData.size(), static_cast<std::size_t>(kLevelCount));
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kLevelCount));
    for (int id = 1; id <= kLevelCount; ++id) {
        SCOPED_TRACE("level " + std::to_string(id));
        const LevelConfigInfo* row = table.GetLevelInfo(id);
        ASSERT_NE(row, nullptr);
        // Files carry no id in this check: their order is taken as id order, so level 1 is
        // compared with files[0]. The size checks above keep the index in range.
        const scene::LevelTemplateData& file = files[static_cast<std::size_t>(id - 1)];
        // The length of blockTypes is the piece count, and the stored blockNum, the answer
        // positions and both per-piece tile lists must match it.
        const std::size_t pieces = row->blockTypes.size();
        EXPECT_EQ(row->blockNum, static_cast<int>(pieces));
        EXPECT_EQ(file.answerPosition.size(), pieces);
        EXPECT_EQ(row->tileTypes.size(), pieces);
        EXPECT_EQ(row->tileDirs.size(), pieces);
        for (std::size_t k = 0; k < pieces; ++k) {
            // The template number comes from data and is used as an index below, so a bad one has
            // to end the test here, before the lookup.
            const int t = row->blockTypes[k];
            ASSERT_GE(t, 0);
            ASSERT_LT(t, static_cast<int>(templates.size()));
            const scene::PieceTemplateData& tmpl = templates[static_cast<std::size_t>(t)];
            const auto& tiles = row->tileTypes.at(static_cast<int>(k));
            const auto& dirs = row->tileDirs.at(static_cast<int>(k));
            // A piece stores its whole bounding grid, hidden cells included: a template of 2
            // columns and 3 rows needs 6 tile types and 6 directions, whatever its shape.
            ASSERT_EQ(tiles.size(), static_cast<std::size_t>(tmpl.columns * tmpl.rows))
                << "piece " << k;
            ASSERT_EQ(dirs.size(), tiles.size()) << "piece " << k;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const bool hidden =
                    std::count(tmpl.hidden.begin(), tmpl.hidden.end(), static_cast<int>(i)) > 0;
                EXPECT_TRUE(tiles[i] >= 0 && tiles[i] <= 6) << "piece " << k << " cell " << i;
                EXPECT_TRUE(dirs[i] >= 0 && dirs[i] <= 3) << "piece " << k << " cell " << i;
                // This checks both ways: a hidden cell must have type 0, and a cell with type 0
                // must be hidden. An empty cell in the visible shape fails just as a filled hidden
                // one does.
                EXPECT_EQ(tiles[i] == 0, hidden) << "piece " << k << " cell " << i;
            }
        }
    }
}

TEST(LevelSetTest, EveryLevelIsSolvableAndItsOwnSolutionPlacesInTrayOrder) {
    // The real board plays the same solutions in PlaySolutionTest; here the solver confirms it
    // and searches the level as a player may play it.
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    ASSERT_EQ(set.levels.size(), static_cast<std::size_t>(kLevelCount));
    for (const solver::LevelEntry& level : set.levels) {
        SCOPED_TRACE("level " + std::to_string(level.id));
        // A length mismatch ends the test at this level, so neither the replay nor the search
        // below runs on a solution with places missing.
        ASSERT_EQ(level.solution.size(), level.puzzle.pieces.size())
            << "a solution place is not a snapped centre or a quarter-turn angle";
        EXPECT_TRUE(solver::PlaysThrough(level.puzzle, level.solution));
        const solver::Result r = solver::Solve(level.puzzle);
        EXPECT_TRUE(r.complete);
        EXPECT_TRUE(r.solvable);
    }
}

TEST(LevelSetTest, GuidedFirstLevelsUseDoublePlugsAndTheSecondTeachesOneTap) {
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    ASSERT_GE(set.levels.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const solver::LevelEntry& level = set.levels[static_cast<std::size_t>(i)];
        EXPECT_GE(level.puzzle.pieces.size(), 2u);
        EXPECT_LE(level.puzzle.pieces.size(), 3u);
        for (const solver::Piece& p : level.puzzle.pieces) {
            for (const solver::Cell& c : p.cells) {
                // Cells of other types are passed over, so the rule on kind binds plugs and slots
                // alone.
                if (c.type == solver::kPlug || c.type == solver::kSlot) {
                    EXPECT_EQ(c.kind, 1);
                }
            }
        }
        // The angles come from the level file's own data, not from the solver's form of the
        // puzzle, so this checks what is written in the file.
        const std::vector<float>& angles =
            set.levelFiles[static_cast<std::size_t>(i)].answerDirection;
        // A clockwise tap takes 90 off the angle, so one tap from 0 gives -90, which is stored as
        // 270. Every other piece in both levels must need no turn.
        for (std::size_t k = 0; k < angles.size(); ++k) {
            // The second level's first piece takes one tap (a quarter turn clockwise).
            EXPECT_EQ(angles[k], i == 1 && k == 0 ? 270 : 0) << "piece " << k;
        }
        // Solving with turns switched off shows that the tap is needed and not just one way to
        // win. The loop index doubles as the expected value: level 1 (i = 0) is solvable without
        // turns and needs 0, level 2 (i = 1) is not and needs 1.
        solver::Options still;
        still.allowTurns = false;
        EXPECT_EQ(solver::Solve(level.puzzle, still).solvable, i == 0);
        EXPECT_EQ(solver::Solve(level.puzzle).fewestTurns, i);
    }
}

// World units with y pointing up, so bottom is the smaller y. The two helpers below rely on left
// <= right and bottom <= top.
struct Rect {
    float left, bottom, right, top;
};

// Touching edges count as inside, and a rect of no size works as a point test, which the cable
// anchor check uses.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom &&
           inner.top <= outer.top;
}

// The comparisons are strict, so pieces that share an edge do not overlap: spans 0 to 1 and 1 to 2
// fail on 1 < 1.
bool Overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// No rotation is applied here: the size is taken as the piece's extent at its current turn, so the
// rect must be taken again after a turn.
Rect RectOf(const Block& piece) {
    const engine::Vector3 c = piece.transform().position();
    return {c.x - piece.size.x / 2, c.y - piece.size.y / 2, c.x + piece.size.x / 2,
            c.y + piece.size.y / 2};
}

// Each level started on the screen: every tray piece, turned either way, lies inside the view
// below the board and clear of every other piece however that one is turned; cable bases show
// on screen; and a tap on a piece's centre turns that piece and no other, before and after
// every piece has been turned once.
void CheckTraysOnScreen(int width, int height) {
    SCOPED_TRACE("screen " + std::to_string(width) + " x " + std::to_string(height));
    GameHarness h(PLUGBOARD_ASSETS_DIR, width, height);
    h.Start();
    TouchDriver touch(h);
    const engine::Camera* camera = engine::Camera::main();
    // A failed ASSERT in this helper returns from the helper alone; the calling test still goes on
    // to its next screen size.
    ASSERT_NE(camera, nullptr);
    // The screen's two opposite corners, turned into world points, bound what the camera shows, so
    // all checks below can be made in world units for either screen size.
    const engine::Vector3 low = camera->ScreenToWorldPoint({0, 0, 0});
    const engine::Vector3 high =
        camera->ScreenToWorldPoint({static_cast<float>(width), static_cast<float>(height), 0});
    // The board's bottom edge is at 1.5; the tray keeps clear of it.
    constexpr float kMargin = 0.05f, kBaseRadius = 0.3f, kTrayCeiling = 1.3f;
    const Rect view{low.x + kMargin, low.y + kMargin, high.x - kMargin, high.y - kMargin};
    const int levels = h.board().BuildableLevelCount();
    ASSERT_EQ(levels, kLevelCount);
    for (int i = 0; i < levels; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        // The index must be set before the start call, which is not told the level. NowLevel is
        // then fetched afresh on each pass, as it belongs to the level just started.
        h.game().now_Level_Index = i;
        h.game().Now_Game_Start(true);
        Level& level = *h.board().NowLevel;
        const std::size_t n = level.answerBlocks.size();
        // The wait grows with the number of pieces, so that they have settled before the first
        // tap: 3 pieces get 200 * 3 + 300 = 900 ms.
        h.Millis(200 * static_cast<int>(n) + 300);
        auto angles = [&] {
            std::vector<float> a;
            for (auto& b : level.answerBlocks)
                a.push_back(b->transform().localEulerZ());
            return a;
        };
        // Rects of every piece as laid out ([0]) and after one tap ([1]); the second and
        // fourth turns repeat them.
        std::vector<Rect> rects[2];
        // Each pass taps every piece once, in order, so while piece k is tapped those before it
        // have already had this pass's turn. Taps are thus tried with the pieces in mixed turns.
        for (int turn = 0; turn < 2; ++turn) {
            for (std::size_t k = 0; k < n; ++k) {
                Block& piece = *level.answerBlocks[k];
                const std::vector<float> before = angles();
                touch.Tap(piece);
                // The turn needs time to finish before the angles are read again; the IsMoving
                // check below confirms that the piece has come to rest.
                h.Millis(300);
                const std::vector<float> after = angles();
                for (std::size_t j = 0; j < n; ++j) {
                    // The two sides must agree for every piece: the tapped one has to change its
                    // angle and the others must keep theirs exactly. A tap that does nothing fails
                    // as well as one that reaches a neighbour.
                    EXPECT_EQ(after[j] != before[j], j == k) << "a tap on piece " << k << " after "
                                                             << turn << " turns moved piece " << j;
                }
                EXPECT_FALSE(piece.IsMoving());
            }
            // Rects are taken when the whole pass is done, so they show the pieces at rest with
            // the same number of taps behind them.
            for (std::size_t k = 0; k < n; ++k)
                rects[turn].push_back(RectOf(*level.answerBlocks[k]));
        }
        for (std::size_t k = 0; k < n; ++k) {
            for (int turn = 0; turn < 2; ++turn) {
                // rects[0] were taken after one tap each, rects[1] after two.
                const Rect& r = rects[turn][k];
                EXPECT_TRUE(Inside(r, view)) << "piece " << k;
                EXPECT_LE(r.top, kTrayCeiling) << "piece " << k;
                // Overlap is symmetric, so looking at earlier pieces covers each pair once. With
                // both turns of both pieces, a pair gets 2 * 2 = 4 comparisons.
                for (std::size_t j = 0; j < k; ++j) {
                    for (const Rect& other : {rects[0][j], rects[1][j]}) {
                        EXPECT_FALSE(Overlap(r, other)) << "pieces " << j << " and " << k;
                    }
                }
            }
            const engine::Vector3 anchor = level.answerBlocks[k]->line->startPoint;
            EXPECT_TRUE(Inside({anchor.x, anchor.y, anchor.x, anchor.y}, view));
        }
        // Counting the bases keeps the loop from passing with nothing checked: if no child had the
        // expected name, the count would be 0 and not n.
        int bases = 0;
        for (engine::Transform* child : level.transform().children()) {
            if (child->gameObject().name() != "LineBase") continue;
            // What shows of a base is its socket, on the cable's anchor.
            for (engine::Transform* part : child->children()) {
                const engine::Vector3 b = part->position();
                EXPECT_TRUE(Inside(
                    {b.x - kBaseRadius, b.y - kBaseRadius, b.x + kBaseRadius, b.y + kBaseRadius},
                    view));
            }
            ++bases;
        }
        EXPECT_EQ(bases, static_cast<int>(n));
        // The level is cleared and a frame run before the next one starts; the level reference
        // above is not to be used past this point.
        h.game().To_Reset_Game_Objects();
        h.Frames(1);
    }
}

TEST(LevelSetTest, TraysWithCablesStayOnPhoneAndTabletScreensWhateverTheTurns) {
    // The two screens differ in shape, 9:16 and 3:4, not just in pixel count, so the visible world
    // has different proportions in each.
    CheckTraysOnScreen(1080, 1920);
    CheckTraysOnScreen(1536, 2048);
}

// The curve's end and its table: the finale among the three hardest by search effort and by
// layouts, the last five without an easy level among them, and the table's "Turns" and
// "Solutions" as the solver finds them.
TEST(LevelSetTest, CurveEndsOnItsHardestLevelsAndItsTableIsHonest) {
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    ASSERT_EQ(set.levels.size(), static_cast<std::size_t>(kLevelCount));
    // Results stand in level order, results[k] for set.levels[k], and serve all three parts of the
    // test, so each level is searched once.
    std::vector<solver::Result> results;
    for (const solver::LevelEntry& level : set.levels)
        results.push_back(solver::Solve(level.puzzle));
    const solver::Result& finale = results.back();
    int deeper = 0, fewer = 0;
    // Strict comparisons mean the finale does not count against itself and ties do no harm. At
    // most two levels may have a longer search, and at most two fewer layouts, which puts the
    // finale among the top three on both.
    for (const solver::Result& r : results) {
        deeper += r.nodes > finale.nodes;
        fewer += r.layouts < finale.layouts;
    }
    EXPECT_LT(deeper, 3);
    EXPECT_LT(fewer, 3);
    std::size_t mostPieces = 0;
    for (const solver::LevelEntry& level : set.levels)
        mostPieces = std::max(mostPieces, level.puzzle.pieces.size());
    // A breather is a smaller level with a search a fraction of its neighbours'.
    for (int i = kLevelCount - 5; i < kLevelCount; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(set.levels[k].puzzle.pieces.size(), mostPieces);
        // A level's search must be at least half as long as the one before it: after 1000 nodes,
        // 500 passes and 499 fails.
        EXPECT_GE(results[k].nodes * 2, results[k - 1].nodes);
    }

    std::istringstream table(ReadFile(fs::path(PLUGBOARD_ASSETS_DIR) / "levels" / "README.md"));
    std::string line;
    int rows = 0;
    while (std::getline(table, line)) {
        // Calling rfind with position 0 tests how the line starts. This drops prose and the
        // heading row; a divider such as |---| drops out too, having no space after its first bar.
        if (line.rfind("| ", 0) != 0 || line.rfind("| Level", 0) == 0) continue;
        std::vector<std::string> cells;
        // Dropping the leading bar makes cells[0] the first column and not an empty string.
        std::stringstream ss(line.substr(1));
        for (std::string cell; std::getline(ss, cell, '|');)
            cells.push_back(cell);
        ASSERT_GE(cells.size(), 7u) << line;
        // stoi skips leading spaces and stops at the first character that is not a digit, so " 7 "
        // reads as 7. A cell without a number throws.
        const int id = std::stoi(cells[0]);
        // Rows must run 1, 2, 3 without gaps or repeats, which is what lets the row counter pick
        // the matching result.
        ASSERT_EQ(id, rows + 1);
        const solver::Result& r = results[static_cast<std::size_t>(rows)];
        EXPECT_EQ(std::stoi(cells[4]), r.fewestTurns) << "level " << id << " Turns";
        EXPECT_EQ(std::stoi(cells[6]), r.layouts) << "level " << id << " Solutions";
        ++rows;
    }
    // Rows missing from the end, or a table that could not be read at all, show up here, since the
    // loop would just stop early.
    EXPECT_EQ(rows, kLevelCount);
}

TEST(LevelSetTest, NoTwoLevelsAlikeUnderTheBoardsSymmetries) {
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    std::set<std::string> seen;
    for (const solver::LevelEntry& level : set.levels) {
        // insert reports false when the text is already in the set, so the level named is the
        // later of the two. The check relies on Signature giving mirrored or turned copies the
        // same text.
        EXPECT_TRUE(seen.insert(generator::Signature(level.puzzle)).second) << "level " << level.id;
    }
}

TEST(LevelSetTest, GeneratorRebuildsTheShippedFilesFromTheRecordedSeeds) {
    const fs::path assets(PLUGBOARD_ASSETS_DIR);
    const auto seeds = generator::ParseSeeds(ReadFile(assets / "levels" / "seeds.json"));
    const auto templates = scene::PieceShapes(scene::LoadPieceTemplates(assets.string()));
    const auto levels = generator::Generate(templates, &seeds, nullptr);
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path out =
        fs::temp_directory_path() / ("plugboard_levels_" + std::to_string(::getpid()));
    // Ids are reused, so a folder left by an earlier run is cleared first; its old files would
    // otherwise be listed among the rebuilt ones.
    fs::remove_all(out);
    generator::WriteFiles(out.string(), levels);

    std::set<std::string> shipped, rebuilt;
    for (const auto& e : fs::directory_iterator(assets / "levels"))
        shipped.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(out / "levels"))
        rebuilt.insert(e.path().filename().string());
    // Whole folders are compared by name, so README.md and seeds.json, which sit beside the level
    // files, must be written by the generator too. A stray file in the shipped folder fails here.
    EXPECT_EQ(shipped, rebuilt);
    for (const std::string& name : rebuilt) {
        EXPECT_EQ(ReadFile(out / "levels" / name), ReadFile(assets / "levels" / name)) << name;
    }
    EXPECT_EQ(ReadFile(out / "tables" / "level_config.json"),
              ReadFile(assets / "tables" / "level_config.json"));
    fs::remove_all(out);
}

}  // namespace
