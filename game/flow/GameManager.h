// The game controller: start-up order of the managers, the level transitions and the two flags
// that gate input.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/leveldata/LevelConfigInfo.h"
#include "game/levelgen/Endless.h"

class AudioController;
class Level;
class SkeletonAnimatorController;

// What is in play: the shipped levels, or a level made on the device.
enum class PlayMode { Levels, Endless, Daily };

// A level made on the device, with what the board builds it from. It lives while it is in
// play or may be restarted; the board's copy of it goes with the level, as a shipped one's does.
struct MadeLevel {
    PlayMode mode = PlayMode::Endless;
    int step = 1;
    generator::CivilDate date;  // the daily puzzle's day
    generator::Level level;
    LevelConfigInfo row;
    std::unique_ptr<engine::Template> prefab;
};

class GameManager : public engine::Component {
public:
    static GameManager* Instance() { return instance.Get(); }

    // Scene data.
    bool Is_Test_Mode = false;
    bool Is_Close_All_Log = false;
    int Game_Target_Frame_Rate = 60;

    bool Is_Game_Over = false;
    bool Is_Game_Paused = false;
    bool Is_Show_High_Score = false;
    engine::Handle<AudioController> audio_Controller_Object;
    int now_Level_Index = 0;
    int max_Unlock_Index = 0;
    static constexpr int max_Level = 50;
    bool now_Is_Level_Mode = false;
    bool Is_Show_Rewarde_Ads = false;
    // A fresh, empty level record outside the scene; nothing reads it.
    std::unique_ptr<Level> now_Level_object;
    std::vector<engine::Vector3> level_Game_star_Pos;
    // The mascot's controller, set by the scene data that makes the mascot.
    engine::Handle<SkeletonAnimatorController> skeleton_Animator_Controller_Object;
    engine::RoutineHandle game_Fade_Cor, game_Revive_Cor;

    GameManager();
    ~GameManager() override;

    void The_Game_Initialized();
    void UIInitialiced();
    void Now_Game_Start(bool isLevelMode);
    void Now_Game_Restart();
    void To_Reset_Game_Objects();
    void Now_To_Home();
    void To_Next_Level();
    void To_Retry_Level();
    void To_Game_Win();
    void To_UnLock_Level(int levelIndex);
    void New_Player_Teach_Game_End();
    void Now_Game_Over();
    void Now_Game_Paused() { Is_Game_Paused = true; }
    void Now_Game_Continue() { Is_Game_Paused = false; }
    void To_Game_Stop() { Is_Game_Over = Is_Game_Paused = false; }
    void To_Game_Revive() { Is_Game_Over = Is_Game_Paused = false; }

    // Endless from step `step` (1, 2, ...): made, proven and started on the board. Its seed is
    // the step's own unless one is given (for trying other levels of a step).
    void Start_Endless(int step, std::optional<std::uint32_t> seed = std::nullopt);
    // Where made levels are made: on a worker thread, the level shown when it is ready (the
    // window, whose frames must not wait for it), or at once on the calling thread (the runner
    // and the tests, whose frames are counted; the page, which has no threads).
    bool makeLevelsInBackground = false;
    // True while a level is being made on the worker.
    bool MakingLevel() const { return making_ != nullptr; }
    // The daily puzzle of `date`.
    void Start_Daily(const generator::CivilDate& date);
    // Back to the shipped levels (the made level, if any, is let go).
    void Leave_Made_Level();
    PlayMode playMode() const { return made_ ? made_->mode : PlayMode::Levels; }
    // The made level in play, or nullptr on the shipped levels.
    const MadeLevel* madeLevel() const { return made_.get(); }

    // True once the start-up sequence ran to its end. A manager that failed to start (an
    // unreadable level table, say) leaves it false; the failure is in the log.
    bool IsInitialized() const { return initialized_; }

    // The last level index the flow may reach: the bound of 50 or the last playable level,
    // whichever comes first.
    int LastPlayableLevelIndex() const;
    // The first playable level at or after `levelIndex`, else the last playable one; -1 when
    // none can be played.
    int PlayableLevelFrom(int levelIndex) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StartSound();
    void BuildCurrentLevel();
    void Make(std::unique_ptr<MadeLevel> made, std::uint32_t seed);
    void StartMade(std::unique_ptr<MadeLevel> made);
    void JoinMaker();
    void MadeLevelWon();
    bool initialized_ = false;
    std::unique_ptr<MadeLevel> made_;
    // The worker making a level, and which request it answers (a later request, or going home,
    // makes its answer stale).
    std::unique_ptr<std::thread> making_;
    std::uint64_t request_ = 0;
    static inline engine::InstanceSlot<GameManager> instance;
};
