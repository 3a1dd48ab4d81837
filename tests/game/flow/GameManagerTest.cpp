// The game controller: start-up, transitions, the win and the end of the guided first game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/headless/MemoryPreferenceStore.h"
#include "game/input/InputManager.h"
#include "game/save/SaveRecords.h"
#include "game/support/EventManager.h"
#include "tests/support/FixtureAssets.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Runs the game inside GameHarness on fixture assets and checks what the controller leaves behind:
// level indexes, the board's current level, stored preferences and raised events. Tests usually
// start the harness, set now_Level_Index by hand to reach a case without playing up to it, then
// call one transition. EventLog joins the shared EventManager after Start and records what it
// hears, in order, with the saved state at that moment. PassedLevels builds the save that start-up
// reads, so it has to be stored before Start.
struct EventLog {
    std::vector<std::string> seen;
    // Must be set before a TEACHEND can arrive, since OnTeachEnd reads it without a null check;
    // OnWin does not use it.
    GameDataManager* data = nullptr;
    // What the store held when the win was heard.
    std::string storedAtWin;
    // Optional: while null, a win is still logged but storedAtWin stays empty.
    engine::PreferenceStore* store = nullptr;
    void OnWin(const EventArgs&) {
        seen.push_back("GAMEWIN");
        if (store != nullptr) storedAtWin = store->GetString(GameDataManager::LEVELDATA);
    }
    void OnTeachEnd(const EventArgs&) {
        // The flag is read while the event is being delivered, so the logged text shows whether it
        // was cleared before or after the raise.
        seen.push_back(std::string("TEACHEND first=") + (data->first_Game_b ? "1" : "0"));
    }
    // Registers this object's own address, so the log has to stay where it is while events can be
    // raised.
    void Listen() {
        EventManager::Add_Listener(GameConstManager::gameWin, Listener::Of(this, &EventLog::OnWin));
        EventManager::Add_Listener(GameConstManager::teachEnd,
                                   Listener::Of(this, &EventLog::OnTeachEnd));
    }
};

// Builds a save whose first n of 52 levels are passed: PassedLevels(4) sets unlock on indexes 0 to
// 3 and clears it on 4 to 51. nowPlayLevel stays 0, so a start-up that lands on level 4 must have
// worked that out from the flags.
std::string PassedLevels(int n) {
    std::string s = "{\"nowPlayLevel\":0,\"levelDataList\":[";
    for (int i = 0; i < 52; ++i) {
        s += std::string(i ? "," : "") + "{\"levelIndex\":" + std::to_string(i) +
             ",\"unlock\":" + (i < n ? "true" : "false") + "}";
    }
    return s + "]}";
}

class GameManagerTest : public ::testing::Test {
protected:
    // The listener table is static and outlives a harness, so it is emptied here to keep one
    // test's listeners out of the next.
    void TearDown() override { EventManager::To_Remove_All_Events(); }
};

TEST_F(GameManagerTest, StartUpTakesTheFirstLevelNotYetPassed) {
    testsupport::FixtureAssets assets("startup");
    assets.RepeatFirstLevel(50);
    for (int passed : {0, 4}) {
        GameHarness h(assets.dir());
        // With 0 nothing is written, which covers a start without a level record.
        if (passed)
            h.platform.Preferences().SetString(GameDataManager::LEVELDATA, PassedLevels(passed));
        h.Start();
        EXPECT_EQ(h.game().now_Level_Index, passed);
        EXPECT_EQ(h.game().max_Unlock_Index, passed);
        EXPECT_FALSE(h.game().Is_Game_Over || h.game().Is_Game_Paused);
        EXPECT_EQ(h.scene->targetFrameRate(), 60);
        EXPECT_TRUE(h.game().audio_Controller_Object.alive());
        EXPECT_TRUE(h.game().IsInitialized());
    }
}

TEST_F(GameManagerTest, NextLevelRaisesTheUnlockMarkAndStopsAtTheBound) {
    testsupport::FixtureAssets assets("next");
    assets.RepeatFirstLevel(50);
    GameHarness h(assets.dir());
    h.Start();
    struct Case {
        int from, maxBefore, now, maxAfter;
        bool started;
    };
    // From 4 with the mark at 7, play moves to 5 and the mark stays; from 7 with the mark at 7,
    // both become 8; 49 is the last of 50 levels, so nothing moves and no level starts.
    const Case cases[] = {{4, 7, 5, 7, true}, {7, 7, 8, 8, true}, {49, 49, 49, 49, false}};
    for (const Case& c : cases) {
        h.game().now_Level_Index = c.from;
        h.game().max_Unlock_Index = c.maxBefore;
        // Dropping the handle first makes alive() afterwards tell whether this very call started a
        // level, not an earlier case.
        h.board().NowLevel.reset();
        h.game().To_Next_Level();
        EXPECT_EQ(h.game().now_Level_Index, c.now) << c.from;
        EXPECT_EQ(h.game().max_Unlock_Index, c.maxAfter) << c.from;
        EXPECT_EQ(h.board().NowLevel.alive(), c.started) << c.from;
        if (c.started) {
            EXPECT_EQ(h.board().NowLevel->levelIndex, c.now);
        }
        h.Frames(1);
    }
}

// Past the last playable level the last one starts: on a player who has won all 50, at
// start-up, and on a start asked for past the end. The next-level step at the end starts nothing.
TEST_F(GameManagerTest, AnIndexPastTheLastPlayableLevelStartsTheLastOne) {
    {
        GameHarness h;  // three levels
        h.Start();
        h.game().now_Level_Index = 2;
        h.game().To_Next_Level();
        EXPECT_EQ(h.game().now_Level_Index, 2);
        EXPECT_FALSE(h.board().NowLevel.alive());
        h.game().now_Level_Index = 7;
        h.game().Now_Game_Start(true);
        EXPECT_EQ(h.game().now_Level_Index, 2);
        ASSERT_TRUE(h.board().NowLevel.alive());
        EXPECT_EQ(h.board().NowLevel->levelIndex, 2);
        EXPECT_EQ(h.game().LastPlayableLevelIndex(), 2);
    }
    testsupport::FixtureAssets assets("all-won");
    assets.RepeatFirstLevel(50);
    // The same save, with indexes 0 to 49 passed, meets 50 levels and then the three-level
    // fixture. The first index not passed is 50, past the end of both, so the expected index is 49
    // and then 2.
    for (const std::string& dir : {assets.dir(), std::string(PLUGBOARD_FIXTURE_ASSETS_DIR)}) {
        SCOPED_TRACE(dir);
        GameHarness h(dir);
        h.platform.Preferences().SetString(GameDataManager::LEVELDATA, PassedLevels(50));
        h.Start();
        const int last = dir == assets.dir() ? 49 : 2;
        EXPECT_EQ(h.game().now_Level_Index, last);
        EXPECT_EQ(h.game().max_Unlock_Index, last);
        h.game().Now_Game_Start(true);
        ASSERT_TRUE(h.board().NowLevel.alive());
        EXPECT_EQ(h.board().NowLevel->levelIndex, last);
        EXPECT_EQ(h.board().NowLevel->answerBlocks.size(), 2u);
    }
}

TEST_F(GameManagerTest, WinMarksTheLevelSavesItAndThenRaisesOnce) {
    GameHarness h;
    h.Start();
    EventLog events;
    events.data = &h.saved();
    events.store = &h.platform.Preferences();
    events.Listen();
    auto& store = static_cast<engine::MemoryPreferenceStore&>(h.platform.Preferences());
    // Counted after Start, so that saves made during start-up do not enter the comparison below.
    const int saves = store.saves();
    std::vector<std::string> lines;
    engine::LogSink old =
        engine::SetLogSink([&](engine::LogSeverity, std::string_view t) { lines.emplace_back(t); });
    h.game().now_Level_Index = 3;
    h.game().To_Game_Win();
    // The temporary sink captures a local vector by reference, so the old one goes back before
    // that vector ends.
    engine::SetLogSink(std::move(old));
    EXPECT_TRUE(h.saved().GetLevelData(3)->unlock);
    EXPECT_TRUE(h.game().Is_Game_Over);
    EXPECT_TRUE(h.game().Is_Game_Paused);
    EXPECT_EQ(events.seen, (std::vector<std::string>{"GAMEWIN"}));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "解锁了关卡:3"), lines.end());
    // Stored in one save before the win is raised: whoever hears it may end the process.
    EXPECT_EQ(store.saves(), saves + 1);
    // Parses the copy taken inside OnWin, not the store as it is now; a save made after the event
    // would leave level 3 locked here.
    const LevelDatas stored = ReadLevelDatas(events.storedAtWin).record;
    // Stops the test on a short or empty list, which the loop below could otherwise pass without
    // checking anything.
    ASSERT_EQ(stored.levelDataList.size(), 52u) << events.storedAtWin;
    for (const LevelData& d : stored.levelDataList)
        EXPECT_EQ(d.unlock, d.levelIndex == 3) << events.storedAtWin;
}

TEST_F(GameManagerTest, GuidedGameEndsOnlyAfterLevelIndexOne) {
    GameHarness h;
    h.Start();
    ASSERT_TRUE(h.saved().first_Game_b);
    EventLog events;
    events.data = &h.saved();
    events.Listen();
    for (int index : {0, 1}) {
        h.game().now_Level_Index = index;
        h.game().Now_Game_Start(true);
        h.Millis(1000);
        Level& level = *h.board().NowLevel;
        ASSERT_TRUE(h.board().teachObjectList[static_cast<size_t>(index)]->activeSelf());
        EXPECT_EQ(h.board().teachObjectList[static_cast<size_t>(index)]->transform().position(),
                  level.answerBlocks[0]->transform().position());
        // Puts each piece straight onto its answer square and enters it on the board, with no
        // input involved; the check after the loop then finds the level solved.
        for (std::size_t k = 0; k < level.answerBlocks.size(); ++k) {
            Block& b = *level.answerBlocks[k];
            b.SetPosNow({level.answerPosition[k].x, level.answerPosition[k].y, -1});
            h.board().EnterBlock(b);
        }
        h.board().Check_Board_Info({}, *level.answerBlocks.back());
        h.Millis(1000);
        h.game().To_Reset_Game_Objects();
    }
    // TEACHEND arrives while the flag is still set, and only after level index 1.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"GAMEWIN", "TEACHEND first=1", "GAMEWIN"}));
    EXPECT_FALSE(h.saved().first_Game_b);
    EXPECT_EQ(h.platform.Preferences().GetString(GameDataManager::FIRSTGAME), "false");
}

TEST_F(GameManagerTest, RestartRebuildsTheSameLevelWithEveryPieceInTheTray) {
    GameHarness h;
    h.Start();
    h.game().now_Level_Index = 1;
    h.game().Now_Game_Start(true);
    h.Millis(1000);
    Level& first = *h.board().NowLevel;
    Block& b = *first.answerBlocks[0];
    // One piece is moved onto the board so that the restart has something to undo.
    b.SetPosNow({first.answerPosition[0].x, first.answerPosition[0].y, -1});
    h.board().EnterBlock(b);
    h.game().Now_Game_Restart();
    h.Millis(1000);
    EXPECT_EQ(h.game().now_Level_Index, 1);
    Level& again = *h.board().NowLevel;
    // After the restart only the address of the first level is used, not its contents.
    EXPECT_NE(&again, &first);
    EXPECT_TRUE(h.board().inputBlocks.empty());
    for (std::size_t k = 0; k < again.answerBlocks.size(); ++k) {
        EXPECT_EQ(again.answerBlocks[k]->transform().localPosition(),
                  again.TrayPlace(static_cast<int>(k)));
    }
}

TEST_F(GameManagerTest, ABrokenLevelTableStopsTheStartUpAndSaysWhere) {
    testsupport::FixtureAssets assets("badtable");
    assets.RepeatFirstLevel(2);
    // The value "1|" ends in a separator with nothing after it, and the error has to name the
    // file, the row and the column.
    assets.Write("tables/level_config.json", R"({"keys":["id","block_type"],"rows":[[1,"1|"]]})");
    GameHarness h(assets.dir());
    std::vector<std::string> errors;
    engine::LogSink old = engine::SetLogSink([&](engine::LogSeverity s, std::string_view t) {
        if (s == engine::LogSeverity::Error) errors.emplace_back(t);
    });
    h.Start();
    engine::SetLogSink(std::move(old));
    EXPECT_FALSE(h.game().IsInitialized());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("level_config.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("row 1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("block_type"), std::string::npos) << errors[0];
    EXPECT_FALSE(InputManager::Instance()->InputCor.valid()) << "later managers were not started";
}

TEST_F(GameManagerTest, DestroyingTheControllerDropsEveryListener) {
    GameHarness h;
    h.Start();
    EventLog events;
    events.data = &h.saved();
    events.Listen();
    h.Stop();
    // The log's own listeners were still registered when Stop ran, so an empty table means more
    // than the controller's own entries went.
    EXPECT_TRUE(EventManager::Event_Dictonary().empty());
}

}  // namespace
