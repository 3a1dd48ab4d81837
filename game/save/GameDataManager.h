// GameDataManager: loads the saved records once, holds them for the run, writes them back.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/platform/PreferenceStore.h"
#include "game/save/SaveRecords.h"

// Other code reads and changes the records in memory; only NoFirstGame writes at once by
// itself. Everything is written back when the application pauses and when the manager is
// destroyed, and by its callers right after a win and a switch change (a kill or a page reload
// then loses nothing), in one save of the store each time.
class GameDataManager : public engine::Component {
public:
    inline static const std::string GAMEDATAJSON = "GAMEDATAJSONONE_com.Quarnvelle.MORVELTASKIN";
    inline static const std::string GAMESETTINGJSON =
        "GAMESETTINGJSONONE_com.Quarnvelle.MORVELTASKIN";
    inline static const std::string FIRSTGAME = "FIRSTGAMEONE_com.Quarnvelle.MORVELTASKIN";
    inline static const std::string LEVELDATA = "LEVELDATAONE_com.Quarnvelle.MORVELTASKIN";
    // Endless and the daily puzzle; written only once either has been played, so a player who
    // never does keeps exactly the four records above.
    inline static const std::string ENDLESSDATA = "ENDLESSDATAONE_com.Quarnvelle.MORVELTASKIN";
    // A stored text the game could not wholly read is kept under `<key>.unreadable-N`, with N
    // the first number not yet taken, so no earlier one is overwritten.
    inline static const std::string UNREADABLE_SUFFIX = ".unreadable";
    static std::string FreeUnreadableKey(const engine::PreferenceStore& store,
                                         const std::string& key);

    // The live manager of the active scene, or nullptr.
    static GameDataManager* Instance();

    GameData nowGameData;
    GameSetting nowGameSetting;
    bool first_Game_b = false;
    // Null until Initialized. Held by pointer so that the entries handed out by GetLevelData
    // keep their addresses for as long as this manager lives.
    std::unique_ptr<LevelDatas> levelDatas;
    EndlessData endlessData;

    void Initialized();

    bool CheckGameDataIsEmpty() const;
    GameData GetGameData() const;
    void SaveGameDate(const GameData& data);

    GameSetting GetGameSetting() const;
    void SaveGameSetting();
    bool GetSoundState() const { return nowGameSetting.soundState; }
    bool GetBgmState() const { return nowGameSetting.bgmState; }
    bool ChangeSoundState();
    bool ChangeBgmState();

    bool CheckFirstGame() const;
    void NoFirstGame();

    LevelDatas GetLevelDatas() const;
    // The entry at `index`, or nullptr past the end (or before Initialized). The pointer stays
    // valid until this manager is destroyed or Initialized runs again.
    LevelData* GetLevelData(int index) const;
    void UnLockLevelData(int levelIndex);
    // The first level not yet won; the last slot when all are won.
    int GetNowLevelIndex() const;
    void SaveLevelData();

    // A damaged record is logged naming the file and the key, and endless starts from step 1;
    // nothing else is touched.
    EndlessData GetEndlessData() const;
    // The record changed: it is written with the others from now on.
    void EndlessChanged() { endlessTouched_ = true; }
    // Whether all 50 levels are won (endless and the daily puzzle open then).
    bool AllLevelsWon() const;

    void Start_Save_All_Game_Data();
    void ClearAllGameData();
    void ClearLevelData();

protected:
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    engine::PreferenceStore& Store() const;
    bool endlessTouched_ = false;

    static engine::InstanceSlot<GameDataManager> instance;
};
