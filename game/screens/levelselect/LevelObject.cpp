// LevelObject: the entry's look from the saved progress, and starting its level.
#include "game/screens/levelselect/LevelObject.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "game/flow/GameManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/ContextManager.h"

namespace {

// Shows the saved state of one level and starts that level when clicked. UpdateLevelInfo runs
// whenever the entry's row is refilled: it takes the new number, copies the saved record and has
// LevelStateUpdate work out the look. A click uses the index set last, so the single listener
// added by Init keeps working as the entry moves from level to level.
void Show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->SetActive(on);
}

template <class T>
void Show(const engine::Handle<T>& h, bool on) {
    if (T* c = h.get()) c->gameObject().SetActive(on);
}

}  // namespace

void LevelObject::Init() {
    if (engine::Button* button = LevelButton.get()) {
        // The callback holds a handle instead of a bare pointer, so a click that arrives after the
        // entry is gone does nothing.
        const engine::Handle<LevelObject> self = scene().HandleOf(*this);
        button->onClick.AddListener([self] {
            if (LevelObject* entry = self.get()) entry->OnLevelButtonClick();
        });
    }
}

void LevelObject::OnDestroy() {
    // This clears the button's whole list, including listeners added by other code.
    if (engine::Button* button = LevelButton.get()) button->onClick.RemoveAllListeners();
}

void LevelObject::UpdateLevelInfo(int _levelNum) {
    if (engine::RichLabel* label = LevelNameText.get()) label->text = std::to_string(_levelNum);
    // Numbers count from 1 and indexes from 0: number 49 is index 48.
    levelIndex = _levelNum - 1;
    // The entry is reused, so without this a level with no record would show the state of the
    // level before it.
    levelData.reset();
    if (const GameDataManager* data = GameDataManager::Instance()) {
        if (const LevelData* saved = data->GetLevelData(levelIndex)) levelData = *saved;
    }
    // A level at or past max_Level loses its record here and so shows as locked, whatever was
    // saved.
    if (levelIndex >= GameManager::max_Level) levelData.reset();
    LevelStateUpdate();
}

void LevelObject::LevelStateUpdate() {
    Show(LevelButton, true);
    Show(LevelNameText, true);
    Show(lightObject, false);
    const GameDataManager* data = GameDataManager::Instance();
    // Tested before the unlock flag, so a level that is both unlocked and current shows as
    // current. A level without a record can be neither and ends up locked.
    const bool current =
        levelData && data != nullptr && levelData->levelIndex == data->GetNowLevelIndex();
    if (current) {
        state_ = State::Current;
    } else if (levelData && levelData->unlock) {
        state_ = State::Won;
    } else {
        state_ = State::Locked;
    }
    Show(BgUpLight, state_ == State::Current);
    Show(LockBg, state_ == State::Locked);
    Show(lightObject, state_ == State::Current);
    // Hiding the button is what keeps a locked level from being started; the click handler does
    // not test the state.
    Show(LevelButton, state_ != State::Locked);
    Show(LevelNameText, state_ != State::Locked);
}

void LevelObject::OnLevelButtonClick() {
    // Straight to the platform log: every build says which level a player chose.
    engine::PlatformLog(engine::LogSeverity::Info, "准备加载关卡:" + std::to_string(levelIndex));
    GameManager* game = GameManager::Instance();
    if (game == nullptr) return;
    // Set before the game starts and the screen is pushed, because GameView reads this index when
    // it is entered.
    game->now_Level_Index = levelIndex;
    game->Now_Game_Start(true);
    if (ContextManager* stack = Singleton<ContextManager>::Instance())
        stack->Push(std::make_unique<GameViewContext>());
}
