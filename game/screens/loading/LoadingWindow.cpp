// LoadingWindow: the splash animation, then the first screen the player works in.
#include "game/screens/loading/LoadingWindow.h"

#include <memory>

#include "engine/core/Scene.h"
#include "game/flow/GameManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/ContextManager.h"

void LoadingWindow::Start() {
    engine::SkeletonAnimation* splash = Animation.get();
    if (splash == nullptr) return;
    // The entry belongs to the splash's skeleton, which may outlive this component.
    engine::Handle<LoadingWindow> self = scene().HandleOf(*this);
    splash->SetAnimation(0, "animation", false).Complete += [self](engine::TrackEntry& entry) {
        if (LoadingWindow* window = self.get()) window->TrackEntry_Complete(entry);
    };
}

void LoadingWindow::TrackEntry_Complete(engine::TrackEntry&) {
    ContextManager* stack = Singleton<ContextManager>::Instance();
    if (stack == nullptr) return;
    const GameDataManager* data = GameDataManager::Instance();
    GameManager* game = GameManager::Instance();
    if (data != nullptr && data->first_Game_b && game != nullptr) {
        game->now_Level_Index = 0;
        game->Now_Game_Start(true);
        stack->Push(std::make_unique<GameViewContext>());
    } else {
        stack->Push(std::make_unique<LevelViewContext>());
    }
}
