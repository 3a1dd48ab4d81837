// Saved progress and settings: stored texts, when they are written, restarts, damaged values.
#include "game/save/GameDataManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

using Keys = GameDataManager;

// The level record text written out by hand, so the writer is checked against its layout.
std::string LevelText(const std::set<int>& won, int nowPlayLevel = 0, int slots = 52) {
    // Built by plain concatenation and compared as exact text, so member order and the lack of
    // spaces count. With won {0} and slots 1 it gives
    // {"nowPlayLevel":0,"levelDataList":[{"levelIndex":0,"unlock":true}]}.
    std::string s = "{\"nowPlayLevel\":" + std::to_string(nowPlayLevel) + ",\"levelDataList\":[";
    for (int i = 0; i < slots; ++i) {
        if (i > 0) s += ",";
        s += "{\"levelIndex\":" + std::to_string(i) +
             ",\"unlock\":" + (won.count(i) ? "true" : "false") + "}";
    }
    return s + "]}";
}

// The texts of untouched records, matched character by character. The flags start as true and
// endlessStep starts at 1, so a zero-filled record would not pass for a new one.
const std::string kNewGameData = "{\"maxScore\":0,\"maxComobo\":0}";
const std::string kNewSetting = "{\"soundState\":true,\"bgmState\":true}";
const std::string kNewEndless = "{\"endlessStep\":1,\"dailyStreak\":0,\"dailyLastWon\":0}";

// Owns a copy of the text, because the sink is handed a string_view that need not outlive the
// call.
struct LogLine {
    engine::LogSeverity severity;
    std::string text;
};

// Plays the life of the game in one process: Launch stands for a start, a broadcast pause or a
// destroyed object for leaving, and the platform's preference store carries the texts from one
// manager to the next.
class GameDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous sink comes back as the return value and is put back in TearDown. The lambda
        // captures this, so it must not stay installed once the fixture is gone.
        oldSink = engine::SetLogSink([this](engine::LogSeverity s, std::string_view t) {
            logs.push_back({s, std::string(t)});
        });
    }
    void TearDown() override {
        // Managers still alive save while they are destroyed, so the scene is emptied first, while
        // the capturing sink and the platform are still in place.
        scene.Clear();
        engine::SetLogSink(std::move(oldSink));
    }

    // A new manager that loads the store, as a fresh start of the game would.
    GameDataManager& Launch() {
        // Each call adds one more manager and leaves earlier ones alive, so a test that wants a
        // true restart clears the scene first.
        GameDataManager& m = scene.CreateGameObject("Game").AddComponent<GameDataManager>();
        // Loading is this explicit call, not part of adding the component. A manager that skips it
        // also writes nothing later.
        m.Initialized();
        return m;
    }
    // Asked of the platform on each call, so it follows a store swapped in through SetPreferences.
    engine::PreferenceStore& prefs() { return platform.Preferences(); }
    // Looks for the keys themselves, so a key holding an empty text counts as present. The endless
    // key is not among those checked.
    bool StoreIsEmpty() {
        for (const auto* key :
             {&Keys::GAMEDATAJSON, &Keys::GAMESETTINGJSON, &Keys::FIRSTGAME, &Keys::LEVELDATA}) {
            if (prefs().HasKey(*key)) return false;
        }
        return true;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const auto& l : logs) {
            if (l.severity == engine::LogSeverity::Warning) out.push_back(l.text);
        }
        return out;
    }

    // Declared before the scene, which keeps a pointer to it: members are destroyed in reverse
    // order, so the scene goes first.
    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    std::vector<LogLine> logs;
    engine::LogSink oldSink;
};

TEST_F(GameDataManagerTest, FirstRunGivesNewRecordsWhetherKeysAreAbsentOrEmpty) {
    for (bool emptyTexts : {false, true}) {
        SCOPED_TRACE(emptyTexts ? "empty texts" : "absent keys");
        // A store of its own for each round, so that nothing saved by the first round is found by
        // the second.
        platform.SetPreferences(std::make_unique<engine::MemoryPreferenceStore>());
        if (emptyTexts) {
            for (const auto* key : {&Keys::GAMEDATAJSON, &Keys::GAMESETTINGJSON, &Keys::FIRSTGAME,
                                    &Keys::LEVELDATA}) {
                prefs().SetString(*key, "");
            }
        }
        GameDataManager& m = Launch();
        EXPECT_TRUE(m.CheckGameDataIsEmpty());
        EXPECT_EQ(m.nowGameData.maxScore, 0);
        EXPECT_EQ(m.nowGameData.maxComobo, 0);
        EXPECT_TRUE(m.GetSoundState());
        EXPECT_TRUE(m.GetBgmState());
        EXPECT_TRUE(m.first_Game_b);
        EXPECT_EQ(m.GetNowLevelIndex(), 0);
        ASSERT_NE(m.GetLevelData(51), nullptr);
        EXPECT_EQ(m.GetLevelData(51)->levelIndex, 51);
        // There are 52 slots, numbered 0 to 51, and an index past the end gives null rather than a
        // new slot.
        EXPECT_EQ(m.GetLevelData(52), nullptr);

        // Drops the lines logged while loading, so that front() below is the first line of the
        // save itself.
        logs.clear();
        m.Start_Save_All_Game_Data();
        EXPECT_EQ(prefs().GetString(Keys::GAMEDATAJSON), kNewGameData);
        EXPECT_EQ(prefs().GetString(Keys::GAMESETTINGJSON), kNewSetting);
        EXPECT_EQ(prefs().GetString(Keys::LEVELDATA), LevelText({}));
        // The full save leaves the first-game key as it was: still empty in one round, still
        // absent in the other. NoFirstGame is what writes it.
        EXPECT_EQ(prefs().GetString(Keys::FIRSTGAME, "absent"), emptyTexts ? "" : "absent");
        ASSERT_FALSE(logs.empty());
        EXPECT_EQ(logs.front().text, "保存游戏数据");
        // Destroys this round's manager, which saves once more, before the next round replaces the
        // store.
        scene.Clear();
    }
}

TEST_F(GameDataManagerTest, ChangesReachTheStoreOnlyOnPauseAndCarryIntoTheNextStart) {
    GameDataManager& m = Launch();
    // Both calls change the records in memory only; the store stays empty until the pause below.
    m.UnLockLevelData(0);
    m.ChangeBgmState();
    EXPECT_TRUE(StoreIsEmpty());
    scene.BroadcastApplicationPause(false);  // resuming writes nothing
    EXPECT_TRUE(StoreIsEmpty());

    scene.BroadcastApplicationPause(true);
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA), LevelText({0}));
    EXPECT_EQ(prefs().GetString(Keys::GAMESETTINGJSON), "{\"soundState\":true,\"bgmState\":false}");

    // The first manager is still alive here, so this one can know of the changes only through the
    // texts written on pause.
    GameDataManager& next = Launch();
    EXPECT_EQ(next.GetNowLevelIndex(), 1);
    EXPECT_TRUE(next.GetLevelData(0)->unlock);
    EXPECT_FALSE(next.GetBgmState());
}

TEST_F(GameDataManagerTest, DestroyingTheManagerSavesEverything) {
    GameDataManager& m = Launch();
    m.nowGameData = {120, 7};
    m.ChangeSoundState();
    // Slot 3 is won while 0 to 2 are not, and nowPlayLevel is set to 5 apart from that, which
    // shows that the save stores both as they stand and derives neither from the other.
    m.UnLockLevelData(3);
    m.levelDatas->nowPlayLevel = 5;
    // Destroy only schedules the removal. The save happens when the object really goes, during the
    // next Tick, which is why the store is still empty on the line after.
    scene.Destroy(m.gameObject());
    EXPECT_TRUE(StoreIsEmpty());
    scene.Tick(10'000);
    EXPECT_EQ(prefs().GetString(Keys::GAMEDATAJSON), "{\"maxScore\":120,\"maxComobo\":7}");
    EXPECT_EQ(prefs().GetString(Keys::GAMESETTINGJSON), "{\"soundState\":false,\"bgmState\":true}");
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA), LevelText({3}, 5));

    // And a fresh start reads back exactly what was written.
    GameDataManager& next = Launch();
    EXPECT_EQ(next.nowGameData.maxScore, 120);
    EXPECT_EQ(next.nowGameData.maxComobo, 7);
    EXPECT_FALSE(next.GetSoundState());
    EXPECT_TRUE(next.GetBgmState());
    EXPECT_EQ(next.levelDatas->nowPlayLevel, 5);
    EXPECT_EQ(ToJson(*next.levelDatas), LevelText({3}, 5));
}

TEST_F(GameDataManagerTest, AManagerThatNeverLoadedLeavesTheSaveAlone) {
    prefs().SetString(Keys::LEVELDATA, LevelText({0, 1}));
    prefs().SetString(Keys::GAMESETTINGJSON, "{\"soundState\":false,\"bgmState\":false}");
    engine::GameObject& o = scene.CreateGameObject("Game");
    // Initialized is left out on purpose: this manager has loaded nothing, so a save from it would
    // replace real progress with records that never came from the store.
    o.AddComponent<GameDataManager>();
    // Tries both occasions on which a loaded manager saves, the pause and the destruction.
    // DestroyImmediate needs no Tick to take effect.
    scene.BroadcastApplicationPause(true);
    scene.DestroyImmediate(o);
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA), LevelText({0, 1}));
    EXPECT_EQ(prefs().GetString(Keys::GAMESETTINGJSON),
              "{\"soundState\":false,\"bgmState\":false}");
    EXPECT_FALSE(prefs().HasKey(Keys::GAMEDATAJSON));
}

TEST_F(GameDataManagerTest, CurrentLevelIsTheFirstNotWon) {
    std::set<int> all;
    for (int i = 0; i < 52; ++i)
        all.insert(i);
    // Pairs of won slots and the expected current level. For {0, 2, 3} the scan passes slot 0 and
    // stops at 1; with all 52 won it stays on the last slot, 51, instead of running on to 52.
    const std::vector<std::pair<std::set<int>, int>> cases = {
        {{}, 0},        {{0}, 1},
        {{0, 1, 2}, 3}, {{1, 2}, 0},  // a gap stops the scan; later wins do not count
        {{0, 2, 3}, 1}, {all, 51},
    };
    for (const auto& [won, expected] : cases) {
        SCOPED_TRACE(LevelText(won));
        prefs().SetString(Keys::LEVELDATA, LevelText(won));
        // Managers of earlier rounds pile up in the scene, but none is paused or destroyed inside
        // the loop, so none writes over the text just set.
        EXPECT_EQ(Launch().GetNowLevelIndex(), expected);
    }
}

TEST_F(GameDataManagerTest, NoFirstGameIsWrittenAtOnce) {
    GameDataManager& m = Launch();
    m.NoFirstGame();
    EXPECT_EQ(prefs().GetString(Keys::FIRSTGAME), "false");
    EXPECT_TRUE(m.first_Game_b);  // the controller clears its own flag
    // The absent level key shows that this was a write of the one flag, not a full save.
    EXPECT_FALSE(prefs().HasKey(Keys::LEVELDATA));
    EXPECT_FALSE(Launch().first_Game_b);
}

TEST_F(GameDataManagerTest, ClearingForgetsScoreSettingsAndFirstGameButNotProgress) {
    GameDataManager& m = Launch();
    m.nowGameData = {50, 4};
    m.ChangeSoundState();
    m.UnLockLevelData(0);
    m.NoFirstGame();
    // Puts all the records into the store first, so that the clearing below has something to
    // remove and something to spare.
    m.Start_Save_All_Game_Data();

    m.ClearAllGameData();
    EXPECT_EQ(m.nowGameData.maxScore, 50);  // memory is untouched
    EXPECT_FALSE(m.GetSoundState());
    GameDataManager& restarted = Launch();
    EXPECT_EQ(ToJson(restarted.nowGameData), kNewGameData);
    EXPECT_EQ(ToJson(restarted.nowGameSetting), kNewSetting);
    EXPECT_TRUE(restarted.first_Game_b);
    // Level 0 was won and its text outlived the clearing, so the scan still gives 1.
    EXPECT_EQ(restarted.GetNowLevelIndex(), 1);

    // Works on the store alone as well: this manager still holds the win at level 0, while the
    // next one to load starts again from 0.
    restarted.ClearLevelData();
    EXPECT_TRUE(restarted.GetLevelData(0)->unlock);
    EXPECT_EQ(Launch().GetNowLevelIndex(), 0);
}

TEST_F(GameDataManagerTest, FlippingASwitchTwiceStoresItsOldValue) {
    GameDataManager& m = Launch();
    // The return value is the state after the flip, not the one before it: true becomes false
    // here, and the second flip gives true.
    EXPECT_FALSE(m.ChangeSoundState());
    EXPECT_FALSE(m.GetSoundState());
    EXPECT_TRUE(m.ChangeSoundState());
    EXPECT_FALSE(prefs().HasKey(Keys::GAMESETTINGJSON));
    scene.BroadcastApplicationPause(true);
    EXPECT_EQ(prefs().GetString(Keys::GAMESETTINGJSON), kNewSetting);
}

TEST_F(GameDataManagerTest, InstanceFollowsTheLiveManager) {
    EXPECT_EQ(GameDataManager::Instance(), nullptr);
    GameDataManager& first = Launch();
    EXPECT_EQ(GameDataManager::Instance(), &first);
    GameDataManager& second = Launch();
    // The earliest live manager stays the instance when another starts. The second takes over only
    // once the first is destroyed, and with none left the result is null.
    EXPECT_EQ(GameDataManager::Instance(), &first);
    scene.DestroyImmediate(first.gameObject());
    EXPECT_EQ(GameDataManager::Instance(), &second);
    scene.DestroyImmediate(second.gameObject());
    EXPECT_EQ(GameDataManager::Instance(), nullptr);
}

// The stored record under `key`, as the manager holds it in memory.
std::string HeldRecord(const GameDataManager& m, const std::string& key) {
    // Picks the record by key. A key that matches none of the three tests is taken for the level
    // record, so pass only keys of stored records.
    if (key == Keys::GAMEDATAJSON) return ToJson(m.nowGameData);
    if (key == Keys::GAMESETTINGJSON) return ToJson(m.nowGameSetting);
    if (key == Keys::ENDLESSDATA) return ToJson(m.endlessData);
    return ToJson(*m.levelDatas);
}

// One stored text and its outcome. The key is a reference, so it must name a string that outlives
// the case, as the manager's static keys do.
struct StoredCase {
    const char* label;
    const std::string& key;
    std::string text;
    std::string held;  // the record the manager ends up with
};

TEST_F(GameDataManagerTest, ReadingIsForgivingAboutLayoutAndKeepsWonProgress) {
    const std::vector<StoredCase> cases = {
        {"white space, order, unknown members", Keys::GAMESETTINGJSON,
         " {\n \"extra\" : [1, {\"a\":2}],\t\"bgmState\" : false , \"soundState\":true }",
         "{\"soundState\":true,\"bgmState\":false}"},
        {"missing member takes its default", Keys::GAMEDATAJSON, "{\"maxComobo\":-3}",
         "{\"maxScore\":0,\"maxComobo\":-3}"},
        {"missing member takes its default", Keys::GAMESETTINGJSON, "{\"soundState\":false}",
         "{\"soundState\":false,\"bgmState\":true}"},
        {"short list is padded with locked slots", Keys::LEVELDATA,
         "{\"nowPlayLevel\":4,\"levelDataList\":[{\"levelIndex\":0,\"unlock\":true},"
         "{\"unlock\":true,\"levelIndex\":1}]}",
         LevelText({0, 1}, 4)},
        {"entry without an index takes its position", Keys::LEVELDATA,
         "{\"levelDataList\":[{\"unlock\":true},{\"unlock\":true},{}]}", LevelText({0, 1})},
        {"empty list", Keys::LEVELDATA, "{\"nowPlayLevel\":2,\"levelDataList\":[]}",
         LevelText({}, 2)},
        {"no list at all", Keys::LEVELDATA, "{}", LevelText({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform.SetPreferences(std::make_unique<engine::MemoryPreferenceStore>());
        prefs().SetString(c.key, c.text);
        logs.clear();
        GameDataManager& m = Launch();
        EXPECT_EQ(HeldRecord(m, c.key), c.held);
        // Gaps that defaults can fill do not count as damage: no warning is logged for them.
        EXPECT_TRUE(Warnings().empty());
        scene.Clear();
    }
}

TEST_F(GameDataManagerTest, DamagedValueCostsOnlyWhatCannotBeReadAndIsKeptAside) {
    const std::string newLevels = LevelText({});
    // Text that is no readable object costs the whole record; in a readable one only the bad
    // member falls back. So 3000000000, above the 32-bit limit of 2147483647, gives maxScore 0,
    // and 20271340 is dropped for its month 13 and day 40 while step 9 and streak 2 stay.
    const std::vector<StoredCase> cases = {
        {"not JSON", Keys::GAMEDATAJSON, "maxScore=12", kNewGameData},
        {"cut short", Keys::LEVELDATA,
         "{\"nowPlayLevel\":0,\"levelDataList\":[{\"levelIndex\":0,\"unlock\":true},", newLevels},
        {"not an object", Keys::GAMESETTINGJSON, "[false,false]", kNewSetting},
        {"bare value", Keys::GAMESETTINGJSON, "false", kNewSetting},
        {"nested too deep", Keys::LEVELDATA,
         "{\"levelDataList\":[{\"unlock\":true}],\"x\":" + std::string(40, '[') +
             std::string(40, ']') + "}",
         newLevels},
        // A wrong member costs only itself.
        {"number as text", Keys::GAMEDATAJSON, "{\"maxScore\":\"12\",\"maxComobo\":3}",
         "{\"maxScore\":0,\"maxComobo\":3}"},
        {"fraction", Keys::GAMEDATAJSON, "{\"maxScore\":1.5,\"maxComobo\":2}",
         "{\"maxScore\":0,\"maxComobo\":2}"},
        {"beyond 32 bits", Keys::GAMEDATAJSON, "{\"maxScore\":3000000000}", kNewGameData},
        {"flag as number", Keys::GAMESETTINGJSON, "{\"soundState\":false,\"bgmState\":0}",
         "{\"soundState\":false,\"bgmState\":true}"},
        {"list not an array", Keys::LEVELDATA,
         "{\"nowPlayLevel\":3,\"levelDataList\":{\"0\":true}}", LevelText({}, 3)},
        {"counter of the wrong type", Keys::LEVELDATA,
         "{\"nowPlayLevel\":\"3\",\"levelDataList\":[{\"levelIndex\":0,\"unlock\":true}]}",
         LevelText({0})},
        // A bad level entry costs only itself: every readable win is kept.
        {"entries not objects", Keys::LEVELDATA,
         "{\"levelDataList\":[{\"unlock\":true},true,{\"unlock\":true},null,{\"unlock\":true}]}",
         LevelText({0, 2, 4})},
        {"entry flag as text", Keys::LEVELDATA,
         "{\"levelDataList\":[{\"levelIndex\":0,\"unlock\":true},"
         "{\"levelIndex\":1,\"unlock\":\"yes\"},{\"levelIndex\":2,\"unlock\":true}]}",
         LevelText({0, 2})},
        {"entry index of the wrong type", Keys::LEVELDATA,
         "{\"levelDataList\":[{\"levelIndex\":0,\"unlock\":true},"
         "{\"levelIndex\":\"1\",\"unlock\":true}]}",
         LevelText({0, 1})},
        // Endless: a step out of range starts from step 1, the streak kept.
        {"endless not JSON", Keys::ENDLESSDATA, "step=40", kNewEndless},
        {"endless step 0", Keys::ENDLESSDATA,
         "{\"endlessStep\":0,\"dailyStreak\":3,\"dailyLastWon\":20270101}",
         "{\"endlessStep\":1,\"dailyStreak\":3,\"dailyLastWon\":20270101}"},
        {"endless step as text", Keys::ENDLESSDATA, "{\"endlessStep\":\"40\"}", kNewEndless},
        {"endless streak below 0", Keys::ENDLESSDATA, "{\"endlessStep\":9,\"dailyStreak\":-2}",
         "{\"endlessStep\":9,\"dailyStreak\":0,\"dailyLastWon\":0}"},
        {"endless day not a date", Keys::ENDLESSDATA,
         "{\"endlessStep\":9,\"dailyStreak\":2,\"dailyLastWon\":20271340}",
         "{\"endlessStep\":9,\"dailyStreak\":2,\"dailyLastWon\":0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform.SetPreferences(std::make_unique<engine::MemoryPreferenceStore>());
        prefs().SetString(c.key, c.text);
        logs.clear();
        GameDataManager& m = Launch();
        EXPECT_EQ(HeldRecord(m, c.key), c.held);
        auto warnings = Warnings();
        // One warning per record, however many parts are bad: the list holding both true and null
        // as entries still logs a single line.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(prefs().Location()), std::string::npos) << warnings[0];
        // The damaged text survives the save that replaces it, under a side key.
        scene.Clear();
        // Destroying the manager saved the repaired record under the main key. That holds for the
        // endless cases too, although EndlessChanged was never called.
        EXPECT_EQ(prefs().GetString(c.key), c.held);
        EXPECT_EQ(prefs().GetString(c.key + ".unreadable-1"), c.text);
    }
}

// The endless record is a key of its own: a player who never plays endless keeps exactly the
// four records, and a damaged endless record costs nothing of the others.
TEST_F(GameDataManagerTest, TheEndlessKeyIsWrittenOnceUsedAndItsDamageTouchesNothingElse) {
    GameDataManager& m = Launch();
    m.levelDatas->levelDataList[4].unlock = true;
    m.Start_Save_All_Game_Data();
    // The win is saved, but the endless key stays absent while that record is unused.
    EXPECT_FALSE(prefs().HasKey(Keys::ENDLESSDATA));
    m.endlessData.endlessStep = 12;
    // Called after the change and before the save, which from then on includes the endless record.
    m.EndlessChanged();
    m.Start_Save_All_Game_Data();
    EXPECT_EQ(prefs().GetString(Keys::ENDLESSDATA),
              "{\"endlessStep\":12,\"dailyStreak\":0,\"dailyLastWon\":0}");
    scene.Clear();
    EXPECT_EQ(Launch().endlessData.endlessStep, 12) << "carried into the next start";
    scene.Clear();

    // Taken from the store before the damage, so the later comparison covers the win in slot 4 as
    // well.
    const std::string levels = prefs().GetString(Keys::LEVELDATA);
    const std::string setting = "{\"soundState\":false,\"bgmState\":true}";
    prefs().SetString(Keys::GAMESETTINGJSON, setting);
    prefs().SetString(Keys::ENDLESSDATA, "{\"endlessStep\":");
    logs.clear();
    GameDataManager& again = Launch();
    EXPECT_EQ(again.endlessData, EndlessData{});
    EXPECT_EQ(ToJson(*again.levelDatas), levels);
    EXPECT_EQ(ToJson(again.nowGameSetting), setting);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find(Keys::ENDLESSDATA), std::string::npos);
    EXPECT_NE(Warnings()[0].find(prefs().Location()), std::string::npos);
}

TEST_F(GameDataManagerTest, EachDamagedTextKeepsASideKeyOfItsOwn) {
    // A side key without a number, which the numbered ones must neither overwrite nor count: the
    // first damage still gets 1.
    prefs().SetString(Keys::LEVELDATA + ".unreadable", "from an older game");
    // In each round Launch puts the bad text aside and Clear saves a new record over it. The store
    // is kept between rounds, so the next damage has to find the next free number.
    for (const std::string bad : {"first damage", "second damage", "third damage"}) {
        prefs().SetString(Keys::LEVELDATA, bad);
        Launch();
        scene.Clear();
    }
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA + ".unreadable"), "from an older game");
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA + ".unreadable-1"), "first damage");
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA + ".unreadable-2"), "second damage");
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA + ".unreadable-3"), "third damage");
    EXPECT_EQ(prefs().GetString(Keys::LEVELDATA), LevelText({}));
}

TEST_F(GameDataManagerTest, EachLoadPauseAndDestroyIsOneSaveOfTheStore) {
    auto memory = std::make_unique<engine::MemoryPreferenceStore>();
    // Taken before the pointer is moved away. The platform then owns the store, and this reference
    // still reaches saves().
    engine::MemoryPreferenceStore& store = *memory;
    platform.SetPreferences(std::move(memory));
    for (const auto* key : {&Keys::GAMEDATAJSON, &Keys::GAMESETTINGJSON, &Keys::LEVELDATA})
        store.SetString(*key, "damaged");
    // Read after the damaged texts are set, so that the differences below count the manager's
    // saves alone.
    int saves = store.saves();

    GameDataManager& m = Launch();  // three texts kept aside
    // Three texts are put aside, yet the store is saved once for the whole load, not once per key.
    EXPECT_EQ(store.saves(), saves + 1);
    scene.BroadcastApplicationPause(true);
    EXPECT_EQ(store.saves(), saves + 2);
    scene.BroadcastApplicationPause(false);
    EXPECT_EQ(store.saves(), saves + 2);
    m.ClearAllGameData();
    EXPECT_EQ(store.saves(), saves + 3);
    m.NoFirstGame();  // written at once, on its own
    EXPECT_EQ(store.saves(), saves + 4);
    scene.Clear();
    EXPECT_EQ(store.saves(), saves + 5);
    EXPECT_EQ(store.GetString(Keys::LEVELDATA), LevelText({}));

    // A new starting count, since the destruction above has just saved. The store now holds sound
    // records, so loading them must add nothing.
    saves = store.saves();
    Launch();  // nothing damaged, nothing written
    EXPECT_EQ(store.saves(), saves);
}

}  // namespace
