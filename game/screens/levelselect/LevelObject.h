// One level entry of the level select: its number, its look (won, current, locked) and the
// button that starts it.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/RichLabel.h"
#include "game/save/SaveRecords.h"

class LevelObject : public engine::Component {
public:
    engine::Handle<engine::GameObject> BgUpLight;    // the current level's highlight
    engine::Handle<engine::GameObject> LockBg;       // a locked level's background
    engine::Handle<engine::Button> LevelButton;      // starts the level; hidden when locked
    engine::Handle<engine::GameObject> lightObject;  // the current level's extra light
    // The saved progress of the level shown (a copy, read when the entry is filled), or none.
    std::optional<LevelData> levelData;
    int levelIndex = 0;
    engine::Handle<engine::RichLabel> LevelNameText;  // the level number; hidden when locked

    // Listens to the button (called by the entry's cell when it is made).
    void Init();
    // Shows level number `_levelNum` (its index plus 1) with its saved state.
    void UpdateLevelInfo(int _levelNum);
    void LevelStateUpdate();
    void OnLevelButtonClick();

    enum class State { Current, Won, Locked };
    State state() const { return state_; }

protected:
    void OnDestroy() override;

private:
    State state_ = State::Locked;
};
