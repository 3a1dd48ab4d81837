// Damaged save files on the desktop: what each kind of damage costs, what is kept and said.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/save/GameDataManager.h"

namespace {

namespace fs = std::filesystem;
using Keys = GameDataManager;

// Both texts differ from a fresh record where it matters: score 9 against 0, sound off against on.
// A value that survives can therefore be told from a default that replaced it.
const std::string kScore = "{\"maxScore\":9,\"maxComobo\":2}";
const std::string kSetting = "{\"soundState\":false,\"bgmState\":true}";

// Each index in `won` must lie within the list of a new record, as nothing checks it here. An
// empty `won` gives the text of a record with no progress.
std::string LevelText(const std::vector<int>& won) {
    LevelDatas datas = LevelDatas::NewRecord();
    for (int i : won)
        datas.levelDataList[static_cast<std::size_t>(i)].unlock = true;
    return ToJson(datas);
}

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a caller starts the game on it.
    std::ofstream(p, std::ios::binary) << bytes;
}

// The four records of a player who has won levels 0 to 2, turned the effects off and finished
// the guided game, as the desktop store lays them out; `extra` goes in before the closing brace.
// `edit` may change the strings section first.
std::string HealthyFile(const std::string& levelText = LevelText({0, 1, 2}),
                        const std::string& extra = "",
                        const std::function<void(nlohmann::json&)>& edit = {}) {
    nlohmann::json strings = {{Keys::GAMEDATAJSON, kScore},
                              {Keys::GAMESETTINGJSON, kSetting},
                              {Keys::FIRSTGAME, "false"},
                              {Keys::LEVELDATA, levelText}};
    if (edit) edit(strings);
    std::string text = nlohmann::json{{"strings", strings}}.dump();
    // dump() ends with the outer brace, so inserting at size - 1 lands just before it. `extra` has
    // to bring its own leading comma, as in ,"pad":"..."; an empty one changes nothing.
    text.insert(text.size() - 1, extra);
    return text;
}

class SavedFileDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart and the counter keeps tests within
        // one process apart.
        folder = fs::temp_directory_path() /
                 ("plugboard-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder);
        fs::create_directories(folder);
        oldSink = engine::SetLogSink([this](engine::LogSeverity s, std::string_view t) {
            logs.push_back({s, std::string(t)});
        });
    }
    void TearDown() override {
        // The manager can still save and log while it is destroyed, so the scene goes first, while
        // the folder exists and the sink still points at this fixture.
        scene.reset();
        engine::SetLogSink(std::move(oldSink));
        fs::remove_all(folder);
    }

    // A fresh start of the game on the folder's file.
    GameDataManager& Launch() {
        // The old manager goes before its store is replaced; otherwise its last save would come
        // after the new store was set up. The new store then starts from the file, not from values
        // the old one held in memory.
        scene.reset();
        platform.SetPreferences(std::make_unique<engine::JsonFilePreferenceStore>(folder));
        scene = std::make_unique<engine::Scene>(&platform);
        GameDataManager& m = scene->CreateGameObject("Game").AddComponent<GameDataManager>();
        m.Initialized();
        return m;
    }
    std::vector<std::string> Logged(engine::LogSeverity severity) const {
        std::vector<std::string> out;
        for (const auto& [s, text] : logs) {
            if (s == severity) out.push_back(text);
        }
        return out;
    }
    fs::path File() const { return folder / "prefs.json"; }
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().starts_with("prefs.json.corrupt-")) {
                out.push_back(e.path());
            }
        }
        return out;
    }
    // A file rewritten in place keeps its inode number, while a new file renamed over it brings
    // another. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    ino_t Inode() const {
        struct stat info {};
        EXPECT_EQ(::stat(File().c_str(), &info), 0);
        return info.st_ino;
    }

    fs::path folder;
    engine::HeadlessPlatform platform;
    // Declared after `platform`, whose address it holds, so it is destroyed before it.
    std::unique_ptr<engine::Scene> scene;
    std::vector<std::pair<engine::LogSeverity, std::string>> logs;
    engine::LogSink oldSink;
};

// What a start made of the saved records.
struct Kept {
    // The first level not yet won: 3 when levels 0 to 2 are won, but 1 when only level 1 is
    // missing, even though level 2 is won.
    int nowLevel;    // GetNowLevelIndex
    bool levelTwo;   // level 2 is won
    bool sound;      // soundState
    bool firstGame;  // first_Game_b
    int maxScore;
};

// The music state has no field in Kept because it is on both in the saved settings and in the
// defaults, so it must be true after any damage.
void ExpectKept(const GameDataManager& m, const Kept& kept) {
    EXPECT_EQ(m.GetNowLevelIndex(), kept.nowLevel);
    EXPECT_EQ(m.GetLevelData(2)->unlock, kept.levelTwo);
    EXPECT_EQ(m.GetSoundState(), kept.sound);
    EXPECT_TRUE(m.GetBgmState());
    EXPECT_EQ(m.first_Game_b, kept.firstGame);
    EXPECT_EQ(m.nowGameData.maxScore, kept.maxScore);
}

TEST_F(SavedFileDamageTest, EachDamageCostsOnlyWhatItTouches) {
    const Kept everything{3, true, false, false, 9};
    const Kept nothing{0, false, true, true, 0};
    struct Case {
        const char* label;
        std::string file;
        Kept kept;
        // Empty means the start must log no warning; otherwise exactly one warning must contain
        // all of these parts.
        std::vector<std::string> said;  // besides the file's path
    };
    // The padding alone is as long as the size limit, so the records push that file over it and
    // all are lost. Brackets under the unused key "zz" cost no record, while those inside the
    // level record cost only the progress. In the last case entry 1 has the number 1 where a
    // boolean belongs: level 1 counts as not won, level 2 stays won, and the current level falls
    // to 1. Damage to the file's own structure expects a ".corrupt-" copy; damage inside a
    // record's text expects an ".unreadable-1" key.
    const std::vector<Case> cases = {
        {"healthy", HealthyFile(), everything, {}},
        {"oversized",
         HealthyFile(LevelText({0, 1, 2}),
                     ",\"pad\":\"" + std::string(engine::kMaxPreferenceFileBytes, ' ') + "\""),
         nothing,
         {"larger than", ".corrupt-"}},
        {"deep nesting in the file",
         HealthyFile(LevelText({0, 1, 2}),
                     ",\"zz\":" + std::string(200'000, '[') + std::string(200'000, ']')),
         everything,
         {"nested deeper", ".corrupt-"}},
        {"deep nesting in a record",
         HealthyFile(std::string(50'000, '[') + std::string(50'000, ']')),
         {0, false, false, false, 9},
         {Keys::LEVELDATA, "nested deeper", ".unreadable-1"}},
        {"one key of the wrong type",
         HealthyFile(LevelText({0, 1, 2}), "",
                     [](nlohmann::json& strings) { strings[Keys::GAMESETTINGJSON] = 5; }),
         {3, true, true, false, 9},
         {Keys::GAMESETTINGJSON, ".corrupt-"}},
        {"a bad level-record member",
         HealthyFile("{\"nowPlayLevel\":0,\"levelDataList\":[{\"levelIndex\":0,\"unlock\":true},"
                     "{\"levelIndex\":1,\"unlock\":1},{\"levelIndex\":2,\"unlock\":true}]}"),
         {1, true, false, false, 9},
         {Keys::LEVELDATA, "entry 1", ".unreadable-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        scene.reset();  // the last case's manager saves as it goes
        // Emptying the folder keeps the files one case moved aside from being compared with the
        // next case's bytes.
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteBytes(File(), c.file);
        logs.clear();

        ExpectKept(Launch(), c.kept);
        const auto warnings = Logged(engine::LogSeverity::Warning);
        EXPECT_TRUE(Logged(engine::LogSeverity::Error).empty());
        if (c.said.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // This has to be an ASSERT, since the lines below read warnings[0].
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
            for (const auto& part : c.said)
                EXPECT_NE(warnings[0].find(part), std::string::npos) << part << ": " << warnings[0];
        }
        // Whatever was moved aside is the file as it was, byte for byte.
        for (const auto& aside : AsideFiles())
            EXPECT_TRUE(ReadBytes(aside) == c.file);

        // The pause saves what was kept, and the next start reads it back without a word.
        scene->BroadcastApplicationPause(true);
        // Cleared before Launch destroys the old manager, so whatever that one logs on its way out
        // must be silent too.
        logs.clear();
        ExpectKept(Launch(), c.kept);
        EXPECT_TRUE(Logged(engine::LogSeverity::Warning).empty());
        EXPECT_TRUE(Logged(engine::LogSeverity::Error).empty());
    }
}

TEST_F(SavedFileDamageTest, TwoSuccessiveUnreadableValuesAreBothKept) {
    WriteBytes(File(), HealthyFile("first damage"));
    Launch();
    // The first manager has to be gone before the second damage is written, or its own save could
    // put a good level record back over it.
    scene.reset();
    {
        // A separate store plants the bad value, and the block ends its life before the next start
        // reads the file.
        engine::JsonFilePreferenceStore store(folder);
        store.SetString(Keys::LEVELDATA, "second damage");
    }
    logs.clear();
    Launch();
    const auto warnings = Logged(engine::LogSeverity::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
    scene->BroadcastApplicationPause(true);

    // A new store reads what the pause wrote to disk rather than what the manager holds in memory.
    engine::JsonFilePreferenceStore store(folder);
    EXPECT_EQ(store.GetString(Keys::LEVELDATA + ".unreadable-1"), "first damage");
    // The second bad text takes the next free number instead of replacing the first, and the live
    // key now holds a record without progress.
    EXPECT_EQ(store.GetString(Keys::LEVELDATA + ".unreadable-2"), "second damage");
    EXPECT_EQ(store.GetString(Keys::LEVELDATA), LevelText({}));
    EXPECT_EQ(store.GetString(Keys::GAMESETTINGJSON), kSetting);
}

TEST_F(SavedFileDamageTest, AStaleTemporaryFolderDoesNotStopThePauseSave) {
    WriteBytes(File(), HealthyFile());
    // A folder that is not empty blocks the temporary file's name twice over: no file can be
    // opened there for writing, and a plain single remove fails on it.
    fs::create_directories(folder / "prefs.json.tmp" / "left");
    GameDataManager& m = Launch();
    m.UnLockLevelData(3);
    // Taken after the unlock and just before the pause, so the change of inode checked below
    // belongs to the pause save.
    const ino_t before = Inode();

    scene->BroadcastApplicationPause(true);
    EXPECT_NE(Inode(), before);  // replaced, in one rename
    EXPECT_TRUE(Logged(engine::LogSeverity::Warning).empty());
    EXPECT_TRUE(Logged(engine::LogSeverity::Error).empty());
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
    // Levels 0 to 3 are now won, which gives 4; a 3 here would mean the old file was still being
    // read.
    EXPECT_EQ(Launch().GetNowLevelIndex(), 4);
}

}  // namespace
