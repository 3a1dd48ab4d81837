// GameManager: the start-up sequence and the level transitions.
#include "game/flow/GameManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/ads/AdsManager.h"
#include "game/audio/AudioController.h"
#include "game/audio/AudioManager.h"
#include "game/input/InputManager.h"
#include "game/leveldata/TableManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/puzzle/Level.h"
#include "game/save/GameDataManager.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIManager.h"
#include "game/screens/toast/ToastManager.h"
#include "game/support/DebugHelper.h"
#include "game/support/EventManager.h"

// Constructor and destructor are defined here because the header only forward-declares Level, and
// a unique_ptr member needs the complete type to create and delete it.
GameManager::GameManager() : now_Level_object(std::make_unique<Level>()) {}
GameManager::~GameManager() = default;

void GameManager::Awake() {
    // Stored before the start-up sequence, so code run by that sequence can already reach this
    // object through Instance().
    instance.Store(*this);
    scene().SetTargetFrameRate(Game_Target_Frame_Rate);
    The_Game_Initialized();
}

void GameManager::OnDestroy() {
    // The worker posts to this scene's queue: it ends before the scene does.
    ++request_;
    JoinMaker();
    EventManager::To_Remove_All_Events();
    // The screens belong to this scene's run.
    Singleton<ContextManager>::Destroy();
    Singleton<UIManager>::Destroy();
}

// Order matters: the saved level index and the level table must both be loaded before the starting
// level can be chosen, and the remaining managers start only after that choice succeeds.
void GameManager::The_Game_Initialized() {
    now_Is_Level_Mode = false;
    now_Level_object = std::make_unique<Level>();
    GameConstManager::Instance()->Initialized();
    GameDataManager& data = *GameDataManager::Instance();
    data.Initialized();
    TableManager& tables = *TableManager::Instance();
    tables.Initialized();
    // Past the last playable level (all of them won, say): the last one. A level that cannot
    // be played is passed over for the next one that can.
    const int start = tables.levelSet.PlayableFrom(data.GetNowLevelIndex());
    // A negative start means the table has no playable level. The throw skips everything below, so
    // initialized_ stays false.
    if (start < 0) {
        const auto& faults = tables.levelSet.faults();
        throw LevelTableError(tables.LevelConfigTable->location +
                              ": no level of the table can be played" +
                              (faults.empty() ? std::string() : "; the first fault: " + faults[0]));
    }
    now_Level_Index = max_Unlock_Index = start;
    AudioManager::Instance()->Initialized();
    InputManager::Instance()->Initialized();
    BoardManager::Instance()->Initialized();
    ToastManager::Instance()->Initialized();
    // Ads are optional: with no AdsManager in the scene, start-up simply goes on.
    if (AdsManager* ads = AdsManager::Instance()) ads->Initialized();
    // An AudioController already on this object is reused, otherwise one is added. It is kept as a
    // handle, and the sound calls test it before use.
    AudioController* audio = gameObject().GetComponent<AudioController>();
    if (audio == nullptr) audio = &gameObject().AddComponent<AudioController>();
    audio_Controller_Object = scene().HandleOf(*audio);
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    UIInitialiced();
    // Set last, so it is true only when no step above threw.
    initialized_ = true;
}

void GameManager::UIInitialiced() {
    // A scene built without screens (the board alone, for tests and tools) has no canvas.
    if (scene().Find("Canvas") == nullptr) return;
    // The cache first: the stack's first push, the splash, needs it and its canvas.
    Singleton<UIManager>::Create();
    Singleton<ContextManager>::Create();
}

// Examples: a last playable index of 37 gives 37, and 60 gives 49. With no table or no playable
// level the -1 is raised to 0, so a result of 0 does not prove that level 0 can be played.
int GameManager::LastPlayableLevelIndex() const {
    TableManager* tables = TableManager::Instance();
    const int last = tables != nullptr ? tables->levelSet.LastPlayableIndex() : -1;
    return std::max(0, std::min(max_Level - 1, last));
}

// Also -1 when there is no TableManager.
int GameManager::PlayableLevelFrom(int levelIndex) const {
    TableManager* tables = TableManager::Instance();
    return tables != nullptr ? tables->levelSet.PlayableFrom(levelIndex) : -1;
}

void GameManager::StartSound() {
    if (AudioController* audio = audio_Controller_Object.get()) audio->PlayStartGameAudio();
}

void GameManager::BuildCurrentLevel() {
    BoardManager& board = *BoardManager::Instance();
    if (made_) {
        board.Board_Made_Init(*made_->prefab, made_->row);
        board.StartGame();
        StartSound();
        return;
    }
    // Past the last playable level: the last one (the level select takes this over once it
    // exists). A level that cannot be played is never built; the next playable one stands in.
    const int playable = PlayableLevelFrom(now_Level_Index);
    if (playable < 0) return;
    now_Level_Index = playable;
    if (!board.IsBuildable(now_Level_Index)) return;
    board.Board_BlockObject_Init(false, now_Level_Index);
    board.StartGame();
    StartSound();
}

// Clears neither the flags nor the board; To_Next_Level and To_Retry_Level do both before calling
// it.
void GameManager::Now_Game_Start(bool isLevelMode) {
    now_Is_Level_Mode = isLevelMode;
    BuildCurrentLevel();
}

// Keeps now_Is_Level_Mode as it was, whereas To_Retry_Level ends up setting it to true.
void GameManager::Now_Game_Restart() {
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    To_Reset_Game_Objects();
    BuildCurrentLevel();
}

// Leaves Is_Show_High_Score alone; callers that want it cleared do so themselves.
void GameManager::To_Reset_Game_Objects() {
    BoardManager::Instance()->Reset_Board_Objects();
    Is_Game_Over = Is_Game_Paused = false;
}

void GameManager::Now_To_Home() {
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    To_Reset_Game_Objects();
    made_.reset();
    ++request_;  // a level still being made is not wanted now
    now_Is_Level_Mode = false;
    now_Level_object = std::make_unique<Level>();
}

void GameManager::To_Next_Level() {
    if (made_ && made_->mode == PlayMode::Endless) {
        Start_Endless(made_->step + 1);
        return;
    }
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    To_Reset_Game_Objects();
    now_Is_Level_Mode = false;
    now_Level_object = std::make_unique<Level>();
    ++now_Level_Index;
    const int last = LastPlayableLevelIndex();
    if (now_Level_Index <= last) now_Level_Index = PlayableLevelFrom(now_Level_Index);
    max_Unlock_Index = std::min(std::max(max_Unlock_Index, now_Level_Index), max_Level - 1);
    if (now_Level_Index < max_Level && now_Level_Index <= last) {
        Now_Game_Start(true);
    } else {
        now_Level_Index = std::min(max_Level - 1, last);
        max_Unlock_Index = std::min(max_Unlock_Index, now_Level_Index);
    }
}

void GameManager::To_Retry_Level() {
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    To_Reset_Game_Objects();
    now_Is_Level_Mode = false;
    now_Level_object = std::make_unique<Level>();
    Now_Game_Start(true);
}

void GameManager::To_Game_Win() {
    if (made_) {
        MadeLevelWon();
        return;
    }
    To_UnLock_Level(now_Level_Index);
    // Stored before anyone hears of the win: a phone may kill the app at any moment after it,
    // and a page may be reloaded in the same task. One write of the whole save.
    GameDataManager* data = GameDataManager::Instance();
    if (data != nullptr && data->levelDatas) data->Start_Save_All_Game_Data();
    Is_Game_Over = true;
    Is_Game_Paused = true;
    EventManager::Trigger_Event(GameConstManager::gameWin, {});
}

void GameManager::To_UnLock_Level(int levelIndex) {
    GameDataManager::Instance()->UnLockLevelData(levelIndex);
    DebugHelper::LogFormat("解锁了关卡:{0}", levelIndex);
}

void GameManager::New_Player_Teach_Game_End() {
    GameDataManager& data = *GameDataManager::Instance();
    data.NoFirstGame();
    EventManager::Trigger_Event(GameConstManager::teachEnd, {});
    // Cleared after teachEnd is triggered. From then on InputManager no longer shows or hides the
    // teaching objects.
    data.first_Game_b = false;
}

// Sets only the over flag, not the pause: new presses are refused, but a piece already held can
// still be dragged and released.
void GameManager::Now_Game_Over() {
    Is_Game_Over = true;
    EventManager::Trigger_Event(GameConstManager::gameOver, {});
    if (AudioController* audio = audio_Controller_Object.get()) audio->PlayNoSapceAudio();
}

void GameManager::Start_Endless(int step, std::optional<std::uint32_t> seed) {
    auto made = std::make_unique<MadeLevel>();
    made->mode = PlayMode::Endless;
    made->step = std::max(1, step);
    const int s = made->step;
    Make(std::move(made), seed ? *seed : generator::EndlessSeed(s));
}

void GameManager::Start_Daily(const generator::CivilDate& date) {
    auto made = std::make_unique<MadeLevel>();
    made->mode = PlayMode::Daily;
    made->date = date;
    made->step = generator::DailyStep(date);
    Make(std::move(made), generator::DailySeed(date));
}

void GameManager::Leave_Made_Level() {
    made_.reset();
    ++request_;
}

void GameManager::JoinMaker() {
    if (making_ && making_->joinable()) making_->join();
    making_.reset();
}

void GameManager::Make(std::unique_ptr<MadeLevel> made, std::uint32_t seed) {
    const std::uint64_t request = ++request_;
    const generator::Templates& shapes = TableManager::Instance()->pieceShapes;
    if (!makeLevelsInBackground) {
        made->level = generator::MakeLevel(made->step, seed, shapes);
        StartMade(std::move(made));
        return;
    }
    // The board is cleared now; the level shows on the frame after it is ready.
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    To_Reset_Game_Objects();
    JoinMaker();
    engine::DispatchQueue& queue = scene().dispatch();
    const engine::Handle<GameManager> self = scene().HandleOf(*this);
    // The worker owns its copies; it touches nothing of the scene but the queue.
    making_ = std::make_unique<std::thread>(
        [&queue, self, request, seed, shapes, made = std::shared_ptr<MadeLevel>(std::move(made))] {
            std::exception_ptr failure;
            try {
                made->level = generator::MakeLevel(made->step, seed, shapes);
            } catch (...) {
                failure = std::current_exception();
            }
            queue.Post([self, request, made, failure] {
                GameManager* game = self.get();
                if (game == nullptr || game->request_ != request) return;
                game->JoinMaker();
                if (failure) {
                    try {
                        std::rethrow_exception(failure);
                    } catch (const std::exception& e) {
                        engine::PlatformLog(engine::LogSeverity::Error,
                                            std::string("no level could be made: ") + e.what());
                    }
                    return;
                }
                game->StartMade(std::make_unique<MadeLevel>(std::move(*made)));
                // The game screen sets its controls up for the level that is now in play.
                ContextManager* stack = Singleton<ContextManager>::Instance();
                const BaseContext* top = stack != nullptr ? stack->PeekOrNull() : nullptr;
                if (top != nullptr && &top->ViewType() == &UIType::GameView)
                    stack->Push(std::make_unique<GameViewContext>());
            });
        });
}

void GameManager::StartMade(std::unique_ptr<MadeLevel> made) {
    BoardManager& board = *BoardManager::Instance();
    const generator::Level& l = made->level;
    made->row.levelID = l.id;
    made->row.blockNum = static_cast<int>(l.templates.size());
    made->row.blockTypes = l.templates;
    for (std::size_t k = 0; k < l.tiles.size(); ++k) {
        made->row.tileTypes[static_cast<int>(k)] = l.tiles[k];
        made->row.tileDirs[static_cast<int>(k)] = l.dirs[k];
    }
    // The board reads it as it reads a shipped level file, from the same text.
    const std::string name = made->mode == PlayMode::Daily
                                 ? "daily " + generator::DateText(made->date)
                                 : "endless step " + std::to_string(made->step);
    made->prefab = board.MakeLevelTemplate(generator::LevelText(l), name);
    DebugHelper::LogFormat("{0}: seed {1}", name, generator::SeedText(l.seed));
    Is_Game_Over = Is_Game_Paused = Is_Show_High_Score = false;
    To_Reset_Game_Objects();
    now_Is_Level_Mode = true;
    // The one in play until now goes only after the board has let go of its copy.
    made_ = std::move(made);
    BuildCurrentLevel();
}

void GameManager::MadeLevelWon() {
    GameDataManager* data = GameDataManager::Instance();
    if (data != nullptr && data->levelDatas) {
        EndlessData& e = data->endlessData;
        if (made_->mode == PlayMode::Endless) {
            e.endlessStep = std::max(e.endlessStep, made_->step + 1);
        } else {
            // Days won in a row: the day after the last one won carries the count on.
            const int day = generator::DateNumber(made_->date);
            if (day > e.dailyLastWon) {
                const generator::CivilDate last{e.dailyLastWon / 10000, e.dailyLastWon / 100 % 100,
                                                e.dailyLastWon % 100};
                const bool next =
                    e.dailyLastWon != 0 &&
                    generator::DaysFromCivil(last) == generator::DaysFromCivil(made_->date) - 1;
                e.dailyStreak = next ? e.dailyStreak + 1 : 1;
                e.dailyLastWon = day;
            }
        }
        data->EndlessChanged();
        data->Start_Save_All_Game_Data();
    }
    Is_Game_Over = true;
    Is_Game_Paused = true;
    EventManager::Trigger_Event(GameConstManager::gameWin, {});
}
