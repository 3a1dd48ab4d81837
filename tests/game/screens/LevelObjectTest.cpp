// A level entry's look from the saved progress, and what its button starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/screens/levelselect/LevelObject.h"
#include "tests/support/GameHarness.h"

namespace {

class LevelObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = engine::SetLogSink(
            [this](engine::LogSeverity, std::string_view t) { log.emplace_back(t); });
        h.Start();
    }
    // `log` is declared after `h` and so is destroyed before it. Without this restore, a message
    // logged while the harness shuts down would be added to a vector that no longer exists.
    void TearDown() override { engine::SetLogSink(std::move(old_)); }

    // An entry with every part its template gives it.
    LevelObject& MakeEntry() {
        engine::GameObject& root = h.scene->CreateGameObject("levelObject");
        auto part = [&](const char* name) -> engine::GameObject& {
            return h.scene->CreateGameObject(name, &root.transform());
        };
        LevelObject& entry = root.AddComponent<LevelObject>();
        entry.BgUpLight = part("BgUpLight").handle();
        entry.LockBg = part("LockBg").handle();
        entry.lightObject = part("light").handle();
        entry.LevelButton = h.scene->HandleOf(part("LevelButton").AddComponent<engine::Button>());
        entry.LevelNameText =
            h.scene->HandleOf(part("LevelNameText").AddComponent<engine::RichLabel>());
        // Init comes after all the handles are set, so the entry has its parts by the time it sets
        // itself up.
        entry.Init();
        return entry;
    }
    // activeSelf is the object's own switch, so the answer does not depend on whether a parent is
    // hidden.
    static bool Shown(const engine::Handle<engine::GameObject>& o) { return o->activeSelf(); }
    template <class T>
    static bool Shown(const engine::Handle<T>& c) {
        return c->gameObject().activeSelf();
    }

    testsupport::GameHarness h;
    std::vector<std::string> log;
    engine::LogSink old_;
};

TEST_F(LevelObjectTest, LooksFollowTheSavedProgress) {
    for (int won = 0; won < 5; ++won)
        h.saved().UnLockLevelData(won);
    LevelObject& entry = MakeEntry();
    struct Case {
        int number;
        LevelObject::State state;
    };
    // Levels 0 to 4 are won, so numbers 1 and 5 are the ends of the won range, 6 (index 5) is
    // current and 7 is the first locked one. 50 is the last real level; 51 and 52 lie past it.
    for (const Case c : {Case{1, LevelObject::State::Won}, Case{5, LevelObject::State::Won},
                         Case{6, LevelObject::State::Current}, Case{7, LevelObject::State::Locked},
                         Case{50, LevelObject::State::Locked}, Case{51, LevelObject::State::Locked},
                         Case{52, LevelObject::State::Locked}}) {
        SCOPED_TRACE(c.number);
        // One entry goes through all the cases, so each update must also undo the look before it:
        // going from 6 to 7 has to switch both lights off again.
        entry.UpdateLevelInfo(c.number);
        EXPECT_EQ(entry.levelIndex, c.number - 1);
        EXPECT_EQ(entry.state(), c.state);
        // The number is written even for a locked entry, where its label is hidden.
        EXPECT_EQ(entry.LevelNameText->text, std::to_string(c.number));
        const bool current = c.state == LevelObject::State::Current;
        const bool locked = c.state == LevelObject::State::Locked;
        EXPECT_EQ(Shown(entry.BgUpLight), current);
        EXPECT_EQ(Shown(entry.lightObject), current);
        EXPECT_EQ(Shown(entry.LockBg), locked);
        EXPECT_EQ(Shown(entry.LevelButton), !locked);
        EXPECT_EQ(Shown(entry.LevelNameText), !locked);
    }
}

// Past the game's last level the entry is locked even when its saved slot says won.
TEST_F(LevelObjectTest, LevelsPastTheLastAreAlwaysLocked) {
    // This fills slots 0 to 51; the last two are the ones that numbers 51 and 52 would read.
    for (int i = 0; i < 52; ++i)
        h.saved().UnLockLevelData(i);
    LevelObject& entry = MakeEntry();
    for (int number : {51, 52}) {
        entry.UpdateLevelInfo(number);
        EXPECT_EQ(entry.state(), LevelObject::State::Locked) << number;
        EXPECT_FALSE(entry.levelData.has_value());
    }
    entry.UpdateLevelInfo(50);
    // Number 50 has index 49, the last level. With every slot won the test only asks that it is
    // open, not which of the other two states it has.
    EXPECT_NE(entry.state(), LevelObject::State::Locked);
}

TEST_F(LevelObjectTest, TheButtonStartsTheLevelAndSaysWhichInEveryBuild) {
    for (int won = 0; won < 3; ++won)
        h.saved().UnLockLevelData(won);
    LevelObject& entry = MakeEntry();
    entry.UpdateLevelInfo(3);  // won: the button shows
    // Drops the messages from the set-up, so the one looked for below must come from the press.
    log.clear();
    entry.LevelButton->onClick.Invoke();
    // The message carries the index, so number 3 is logged as 2. The search compares whole
    // messages, not parts of them.
    EXPECT_NE(std::find(log.begin(), log.end(), "准备加载关卡:2"), log.end());
    EXPECT_EQ(h.game().now_Level_Index, 2);
    // The index changes during the press itself, but the level is given a second of game time to
    // come into play.
    h.Millis(1000);
    ASSERT_NE(h.board().LevelInPlay(), nullptr);
    EXPECT_EQ(h.board().LevelInPlay()->levelIndex, 2);
}

}  // namespace
