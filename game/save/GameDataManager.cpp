// GameDataManager: reading each key with a new-record fallback, and the write-backs.
#include "game/save/GameDataManager.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "game/support/DebugHelper.h"

engine::InstanceSlot<GameDataManager> GameDataManager::instance;

namespace {

// A damaged value must never stop the game: the key starts over, and it is said loudly
// (in release builds too) because the player's saved state is involved. The unreadable text
// is kept under a side key first, so the next save does not destroy the only copy.
template <class Record>
Record OrNewRecord(std::optional<Record> read, engine::PreferenceStore& store,
                   const std::string& key, const std::string& text, Record fresh) {
    if (read) return std::move(*read);
    const std::string aside = key + GameDataManager::UNREADABLE_SUFFIX;
    store.SetString(aside, text);
    engine::PlatformLog(engine::LogSeverity::Warning, "saved value under " + key +
                                                          " is unreadable; kept it under " + aside +
                                                          " and using a new record");
    return fresh;
}

}  // namespace

GameDataManager* GameDataManager::Instance() {
    return instance.Get();
}

engine::PreferenceStore& GameDataManager::Store() const {
    return scene().platform().Preferences();
}

void GameDataManager::Initialized() {
    nowGameData = GetGameData();
    nowGameSetting = GetGameSetting();
    first_Game_b = CheckFirstGame();
    levelDatas = std::make_unique<LevelDatas>(GetLevelDatas());
}

bool GameDataManager::CheckGameDataIsEmpty() const {
    return Store().GetString(GAMEDATAJSON).empty();
}

GameData GameDataManager::GetGameData() const {
    if (CheckGameDataIsEmpty()) return GameData{};
    std::string text = Store().GetString(GAMEDATAJSON);
    return OrNewRecord(ReadGameData(text), Store(), GAMEDATAJSON, text, GameData{});
}

void GameDataManager::SaveGameDate(const GameData& data) {
    Store().SetString(GAMEDATAJSON, ToJson(data));
}

GameSetting GameDataManager::GetGameSetting() const {
    std::string text = Store().GetString(GAMESETTINGJSON);
    if (text.empty()) return GameSetting{};
    return OrNewRecord(ReadGameSetting(text), Store(), GAMESETTINGJSON, text, GameSetting{});
}

void GameDataManager::SaveGameSetting() {
    Store().SetString(GAMESETTINGJSON, ToJson(nowGameSetting));
}

bool GameDataManager::ChangeSoundState() {
    nowGameSetting.soundState = !nowGameSetting.soundState;
    return nowGameSetting.soundState;
}

bool GameDataManager::ChangeBgmState() {
    nowGameSetting.bgmState = !nowGameSetting.bgmState;
    return nowGameSetting.bgmState;
}

bool GameDataManager::CheckFirstGame() const {
    return Store().GetString(FIRSTGAME).empty();
}

void GameDataManager::NoFirstGame() {
    Store().SetString(FIRSTGAME, "false");
}

LevelDatas GameDataManager::GetLevelDatas() const {
    std::string text = Store().GetString(LEVELDATA);
    if (text.empty()) return LevelDatas::NewRecord();
    return OrNewRecord(ReadLevelDatas(text), Store(), LEVELDATA, text, LevelDatas::NewRecord());
}

LevelData* GameDataManager::GetLevelData(int index) const {
    if (!levelDatas || index < 0 ||
        static_cast<std::size_t>(index) >= levelDatas->levelDataList.size()) {
        return nullptr;
    }
    return &levelDatas->levelDataList[static_cast<std::size_t>(index)];
}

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
    SaveGameDate(nowGameData);
    SaveGameSetting();
    SaveLevelData();
}

void GameDataManager::ClearAllGameData() {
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
