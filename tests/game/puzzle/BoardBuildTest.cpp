// Building the board for a level: base cells, fixed cells, draw orders, tray layout, tear-down.
#include <gtest/gtest.h>

#include "engine/render/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "game/leveldata/TableManager.h"
#include "tests/support/FixtureAssets.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Takes the sorting order from the group on the tile's parent, not from the tile. The tile must
// therefore have a parent carrying a SortingGroup, as there is no null check.
int GroupOrderAt(BoardManager& board, int x, int y) {
    BlockTile& t = board.TopAt({x, y});
    return t.transform().parent()->gameObject().GetComponent<engine::SortingGroup>()->sortingOrder;
}

// Children already marked for destruction may still be in the list, so they are skipped; otherwise
// counts taken soon after a rebuild would be too high.
int LiveChildren(engine::GameObject& o) {
    int n = 0;
    for (engine::Transform* c : o.transform().children())
        n += c->gameObject().pendingDestroy() ? 0 : 1;
    return n;
}

TEST(BoardBuildTest, StartUpHidesTheBoardAndBuildsFortyNineCells) {
    GameHarness h;
    h.Start();
    EXPECT_FALSE(h.board().gameTransform->activeSelf());
    EXPECT_FALSE(h.board().backgroundTransform->activeSelf());
    // One base cell for each square of the 7 by 7 board.
    EXPECT_EQ(LiveChildren(*h.board().boardTransform), 49);
    // 66 is the layer of a board with no pieces on it. It is the same again once a level has
    // started.
    EXPECT_EQ(h.board().blockLayer, 66);
    const auto s = h.board().boardTileObjectScale;
    EXPECT_NEAR(s.x, 0.97028f, 1e-5f);
    BlockTile& corner = h.board().TopAt({6, 0});
    // Square (x, y) sits at (x - 3, y - 3), so (6, 0) is at (3, -3) and the middle square (3, 3)
    // at the origin. SquareOf goes the other way, from a position back to the square.
    EXPECT_EQ(corner.transform().localPosition(), engine::Vector3(3, -3, -1));
    EXPECT_EQ(BoardManager::SquareOf(corner.transform().position()), (engine::Vector2Int{6, 0}));
}

TEST(BoardBuildTest, LevelStartEntersFixedCellsAndSetsDrawOrders) {
    GameHarness h;
    h.Start();
    h.game().now_Level_Index = 1;
    h.game().Now_Game_Start(true);
    BoardManager& b = h.board();
    EXPECT_TRUE(b.gameTransform->activeSelf());
    // The order drops by 1 per column and by 7 per row: 54 - x - 7 * y. That gives 48 for (6, 0),
    // 12 for (0, 6) and 6 for (6, 6), all below the starting layer of 66.
    EXPECT_EQ(GroupOrderAt(b, 0, 0), 54);
    EXPECT_EQ(GroupOrderAt(b, 6, 0), 48);
    EXPECT_EQ(GroupOrderAt(b, 0, 6), 12);
    EXPECT_EQ(GroupOrderAt(b, 6, 6), 6);
    EXPECT_EQ(b.blockLayer, 66);
    // Fixed cells belong to the level and are not counted as pieces the player has put down.
    EXPECT_TRUE(b.inputBlocks.empty());
    // The fixture's fixed sockets at (1, 1) and (5, 5) are the grid's top cells there.
    EXPECT_EQ(b.TopAt({1, 1}).blockType, BlockType::Slot);
    EXPECT_EQ(b.TopAt({1, 1}).curDir, Dir::dirLeft);
    EXPECT_EQ(b.TopAt({5, 5}).blockType, BlockType::Slot);
    // The addresses are compared: the grid holds the level's own tile here, not a copy and not the
    // base cell.
    EXPECT_EQ(&b.TopAt({0, 0}), b.NowLevel->blocks[0]->blockTiles[0].get());
    EXPECT_FALSE(b.NowLevel->gameObject().GetComponent<engine::BoxCollider>()->enabled());
}

TEST(BoardBuildTest, RepeatedLevelStartsLeaveExactlyFortyNineBaseCells) {
    GameHarness h;
    h.Start();
    // Goes through level indices 0, 1 and 2 again and again, with just three frames between
    // restarts, so each rebuild begins soon after the one before it.
    for (int i = 0; i < 20; ++i) {
        h.game().now_Level_Index = i % 3;
        h.game().Now_Game_Restart();
        h.Frames(3);
    }
    h.Millis(1000);
    // Base cells covered by fixed cells go with each rebuild: one per square, no more.
    EXPECT_EQ(LiveChildren(*h.board().boardTransform), 49);
    // The count kept by the board has to agree with the number of live objects in the scene.
    EXPECT_EQ(h.board().baseCellCount(), 49u);
    // Exactly one level copy under "Game" besides "Board".
    EXPECT_EQ(LiveChildren(*h.board().gameTransform), 2);
}

TEST(BoardBuildTest, TearDownKeepsTheBoardAndItsBaseCells) {
    GameHarness h;
    h.Start();
    h.game().Now_Game_Start(true);
    h.Millis(600);
    // A handle can still be asked whether its object is alive after the object is gone, where a
    // plain reference would dangle.
    engine::Handle<Level> level = h.board().NowLevel;
    h.board().Reset_Board_Objects();
    h.Frames(1);
    EXPECT_FALSE(level.alive());
    // Tearing down swaps the two views: the game is hidden and the background shown, as at the
    // start for the game alone.
    EXPECT_FALSE(h.board().gameTransform->activeSelf());
    EXPECT_TRUE(h.board().backgroundTransform->activeSelf());
    EXPECT_EQ(LiveChildren(*h.board().boardTransform), 49);
}

TEST(LevelLayoutTest, TrayPlacesThreeToARowAndCellCodes) {
    GameHarness h;
    h.Start();
    h.game().Now_Game_Start(true);
    Level& level = *h.board().NowLevel;
    // Places are 2.9 apart in x, from -2.7 over 0.2 to 3.1. Index 3 begins the next row, back at
    // -2.7 and 2.7 lower.
    EXPECT_EQ(level.TrayPlace(0), engine::Vector3(-2.7f, -5.5f, 0));
    EXPECT_NEAR(level.TrayPlace(1).x, 0.2f, 1e-6f);
    EXPECT_NEAR(level.TrayPlace(2).x, 3.1f, 1e-6f);
    EXPECT_EQ(level.TrayPlace(3), engine::Vector3(-2.7f, -8.2f, 0));

    Block& piece = *level.answerBlocks[0];
    BlockTile& t = piece.Tile(0);
    struct Case {
        int code;
        BlockType type;
        PlugType kind;
        bool shown;
    };
    // Code 0 makes a hidden wall, 5 a plug and 2 a socket, both of the triple kind. Code 9 leaves
    // a tile with neither type nor kind, still shown.
    const Case cases[] = {{0, BlockType::Wall, PlugType::None, false},
                          {5, BlockType::Plug, PlugType::TripleType, true},
                          {2, BlockType::Slot, PlugType::TripleType, true},
                          {9, BlockType::None, PlugType::None, true}};
    for (const Case& c : cases) {
        // All cases share one tile, so its state is reset each time. Without this the tile hidden
        // by code 0 and the kinds set by earlier codes could leak into the next case.
        t.blockType = BlockType::None;
        t.plugType = PlugType::None;
        t.gameObject().SetActive(true);
        Level::ApplyTileCode(t, c.code);
        EXPECT_EQ(t.blockType, c.type) << c.code;
        EXPECT_EQ(t.plugType, c.kind) << c.code;
        EXPECT_EQ(t.gameObject().activeSelf(), c.shown) << c.code;
    }
    Level::ApplyTileCode(t, 5);
    EXPECT_EQ(t.spriteRenderer->sprite, GameConstManager::Instance()->PlugSprites[1]);
    // 45 degrees is not a quarter turn, so any rotation applied by code 0 would be seen.
    t.transform().SetEulerZ(45);
    Level::ApplyDirCode(t, 0);
    EXPECT_EQ(t.transform().eulerZ(), 45.0f) << "code 0 leaves the rotation";
    Level::ApplyDirCode(t, 3);
    EXPECT_EQ(t.curDir, Dir::dirRight);
    // Code 3 turns by three times -90, and the angle is read back as -270 + 360 = 90.
    EXPECT_EQ(t.transform().eulerZ(), 90.0f);  // -270
    EXPECT_TRUE(t.belongBlock.alive());
}

TEST(LevelLayoutTest, InitTwiceReplacesThePiecesAndBadRecordsNameTheLevel) {
    GameHarness h;
    h.Start();
    h.game().Now_Game_Start(true);
    Level& level = *h.board().NowLevel;
    engine::Handle<Block> first = level.answerBlocks[0];
    const LevelConfigInfo& info = *TableManager::Instance()->LevelConfigTable->GetLevelInfo(1);
    level.Init(info);
    // The replaced pieces are gone by the end of this frame; the size below stays at 2 because
    // Init replaces the list instead of adding to it.
    h.Frames(1);
    EXPECT_FALSE(first.alive());
    EXPECT_EQ(level.answerBlocks.size(), 2u);

    // Works on a copy, because info refers to the row held by the loaded table.
    LevelConfigInfo bad = info;
    bad.blockTypes[1] = 99;
    try {
        level.Init(bad);
        FAIL() << "a template index past the list must stop the build";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("level 1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("99"), std::string::npos) << e.what();
    }
    // Starts again from the good row, so the index 99 cannot be what causes the next error. Two
    // extra codes then make the first piece's cell list longer than its row gave.
    bad = info;
    bad.tileTypes[0].push_back(4);
    bad.tileTypes[0].push_back(4);
    EXPECT_THROW(level.Init(bad), std::runtime_error);
}

TEST(LevelLayoutTest, ATemplateThatDisagreesWithItsRowStopsThatLevel) {
    testsupport::FixtureAssets assets("disagree");
    assets.RepeatFirstLevel(2);
    // Level 2's row lists three pieces; its template's solution has two.
    assets.Write("tables/level_config.json",
                 R"({"keys":["id","block_num","block_type","block_info","block_dir"],"rows":[
                    [1,2,"1|2","4,1|4,1","0,0|0,0"],[2,3,"1|2|0","4,1|4,1|4","0,0|0,0|0"]]})");
    GameHarness h(assets.dir());
    h.Start();
    try {
        // Levels are counted from 0 here but named by id in messages, so index 1 is reported as
        // "level 2".
        h.board().Board_BlockObject_Init(false, 1);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("level 2"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("3 pieces"), std::string::npos) << e.what();
    }
    h.Frames(1);
    // The one remaining child is the board itself; a level copy left behind would make it 2.
    EXPECT_EQ(LiveChildren(*h.board().gameTransform), 1) << "nothing of the broken level stays";
}

}  // namespace
