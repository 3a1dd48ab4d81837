// GameDataManager: reading each key with a new-record fallback, and the write-backs.
#include "game/save/GameDataManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/support/DebugHelper.h"

// Loads the saved records from the preference store, keeps them in memory during play and writes
// them back as JSON. Initialized comes first: the record getters turn an empty text into a new
// record and pass a damaged one through Salvaged. Other code then changes the members in memory,
// and Start_Save_All_Game_Data writes them back, also on pause and on destruction. A null
// levelDatas marks the time before the load, when those automatic saves are skipped.
engine::InstanceSlot<GameDataManager> GameDataManager::instance;

namespace {

// A damaged value must never stop the game, nor cost more than itself: what reads is kept,
// the rest takes the new record's values, and it is said loudly (in release builds too)
// because the player's saved state is involved. The damaged text is first kept under a side
// key of its own, so neither the next save nor the next damaged text destroys it.
template <class Record>
Record Salvaged(ReadRecord<Record> read, engine::PreferenceStore& store, const std::string& key,
                const std::string& text) {
    if (read.Whole()) return std::move(read.record);
    // Picking the free key and storing the text come before the return, since the caller's next
    // save replaces the text under `key` itself.
    const std::string aside = GameDataManager::FreeUnreadableKey(store, key);
    store.SetString(aside, text);
    constexpr std::size_t kShown = 3;
    std::string why;
    for (std::size_t i = 0; i < read.problems.size() && i < kShown; ++i)
        why += (i > 0 ? "; " : "") + read.problems[i];
    // With five problems the log names the first three and ends in "; and 2 more", so a badly
    // damaged list cannot flood it.
    if (read.problems.size() > kShown) {
        why += "; and " + std::to_string(read.problems.size() - kShown) + " more";
    }
    engine::PlatformLog(engine::LogSeverity::Warning,
                        "saved value under " + key + " in " + store.Location() + " is damaged (" +
                            why + "); kept its text under " + aside + " and " +
                            (read.parsed ? "what could be read" : "started that record over"));
    return std::move(read.record);
}

}  // namespace

GameDataManager* GameDataManager::Instance() {
    return instance.Get();
}

std::string GameDataManager::FreeUnreadableKey(const engine::PreferenceStore& store,
                                               const std::string& key) {
    // Counts up from 1 until a key is absent: with -1 and -2 taken it returns -3. Presence
    // decides, not content, so a key holding an empty text still counts as taken.
    for (int n = 1;; ++n) {
        std::string aside = key + UNREADABLE_SUFFIX + "-" + std::to_string(n);
        if (!store.HasKey(aside)) return aside;
    }
}

engine::PreferenceStore& GameDataManager::Store() const {
    return scene().platform().Preferences();
}

void GameDataManager::Initialized() {
    // Damaged values kept aside while loading are saved together.
    engine::PreferenceBatch batch(Store());
    nowGameData = GetGameData();
    nowGameSetting = GetGameSetting();
    first_Game_b = CheckFirstGame();
    // Replaces any earlier LevelDatas, which ends the life of pointers handed out by GetLevelData.
    // From here on the pause and destroy hooks may save.
    levelDatas = std::make_unique<LevelDatas>(GetLevelDatas());
    endlessData = GetEndlessData();
    // A stored endless record is rewritten with every full save; without one, nothing is written
    // under its key until EndlessChanged is called.
    endlessTouched_ = Store().HasKey(ENDLESSDATA);
}

EndlessData GameDataManager::GetEndlessData() const {
    std::string text = Store().GetString(ENDLESSDATA);
    if (text.empty()) return EndlessData{};
    return Salvaged(ReadEndlessData(text), Store(), ENDLESSDATA, text);
}

// Asks about slots 0 to 49 only, though the record has 52, so the last two never hold this back.
// Before the load GetLevelData gives nullptr and the answer is false.
bool GameDataManager::AllLevelsWon() const {
    constexpr int kShippedLevels = 50;
    for (int i = 0; i < kShippedLevels; ++i) {
        const LevelData* entry = GetLevelData(i);
        if (entry == nullptr || !entry->unlock) return false;
    }
    return true;
}

bool GameDataManager::CheckGameDataIsEmpty() const {
    return Store().GetString(GAMEDATAJSON).empty();
}

GameData GameDataManager::GetGameData() const {
    if (CheckGameDataIsEmpty()) return GameData{};
    std::string text = Store().GetString(GAMEDATAJSON);
    return Salvaged(ReadGameData(text), Store(), GAMEDATAJSON, text);
}

void GameDataManager::SaveGameDate(const GameData& data) {
    Store().SetString(GAMEDATAJSON, ToJson(data));
}

GameSetting GameDataManager::GetGameSetting() const {
    std::string text = Store().GetString(GAMESETTINGJSON);
    if (text.empty()) return GameSetting{};
    return Salvaged(ReadGameSetting(text), Store(), GAMESETTINGJSON, text);
}

void GameDataManager::SaveGameSetting() {
    Store().SetString(GAMESETTINGJSON, ToJson(nowGameSetting));
}

// Flips the switch in memory and returns the new state; the store keeps the old one until
// SaveGameSetting runs.
bool GameDataManager::ChangeSoundState() {
    nowGameSetting.soundState = !nowGameSetting.soundState;
    return nowGameSetting.soundState;
}

bool GameDataManager::ChangeBgmState() {
    nowGameSetting.bgmState = !nowGameSetting.bgmState;
    return nowGameSetting.bgmState;
}

// Only emptiness is tested: whatever text stands under the key means the game has been started
// before, and the "false" that NoFirstGame stores is never parsed.
bool GameDataManager::CheckFirstGame() const {
    return Store().GetString(FIRSTGAME).empty();
}

void GameDataManager::NoFirstGame() {
    Store().SetString(FIRSTGAME, "false");
}

LevelDatas GameDataManager::GetLevelDatas() const {
    std::string text = Store().GetString(LEVELDATA);
    if (text.empty()) return LevelDatas::NewRecord();
    return Salvaged(ReadLevelDatas(text), Store(), LEVELDATA, text);
}

// Const, yet the entry can be changed through the pointer: a const unique_ptr does not make what
// it points to const. UnLockLevelData relies on this.
LevelData* GameDataManager::GetLevelData(int index) const {
    if (!levelDatas || index < 0 ||
        static_cast<std::size_t>(index) >= levelDatas->levelDataList.size()) {
        return nullptr;
    }
    return &levelDatas->levelDataList[static_cast<std::size_t>(index)];
}

// Marks the win in memory only; SaveLevelData or a full save must follow to store it. A call
// before the load is ignored silently, a slot outside the list is logged as an error.
void GameDataManager::UnLockLevelData(int levelIndex) {
    if (!levelDatas) return;
    LevelData* entry = GetLevelData(levelIndex);
    if (entry == nullptr) {
        engine::PlatformLog(engine::LogSeverity::Error,
                            "UnLockLevelData: no level slot " + std::to_string(levelIndex));
        return;
    }
    entry->unlock = true;
}

// `unlock` is set on a win, so the first false entry is the next level to play: with 0, 1 and 3
// won it returns 2. With all 52 won it returns 51.
int GameDataManager::GetNowLevelIndex() const {
    if (!levelDatas) return 0;
    const auto& list = levelDatas->levelDataList;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].unlock) return static_cast<int>(i);
    }
    return static_cast<int>(list.size()) - 1;
}

void GameDataManager::SaveLevelData() {
    if (!levelDatas) return;
    Store().SetString(LEVELDATA, ToJson(*levelDatas));
}

void GameDataManager::Start_Save_All_Game_Data() {
    DebugHelper::Log("保存游戏数据");
    // One replacement of the stored file per save, whatever the number of records.
    engine::PreferenceBatch batch(Store());
    SaveGameDate(nowGameData);
    SaveGameSetting();
    SaveLevelData();
    if (endlessTouched_) Store().SetString(ENDLESSDATA, ToJson(endlessData));
}

// An empty text is what the getters take for a new record, so the keys can stay in place. The
// batch groups the three writes.
void GameDataManager::ClearAllGameData() {
    engine::PreferenceBatch batch(Store());
    Store().SetString(GAMEDATAJSON, "");
    Store().SetString(GAMESETTINGJSON, "");
    Store().SetString(FIRSTGAME, "");
}

void GameDataManager::ClearLevelData() {
    Store().SetString(LEVELDATA, "");
}

void GameDataManager::OnApplicationPause(bool paused) {
    // Before the load there is nothing of the player's to write, only blanks over their save.
    if (paused && levelDatas) Start_Save_All_Game_Data();
}

void GameDataManager::OnDestroy() {
    if (levelDatas) Start_Save_All_Game_Data();
}
