// GoBack: one step back through the screens.
#include "game/screens/BackAction.h"

#include <memory>

#include "engine/core/Scene.h"
#include "game/flow/GameManager.h"
#include "game/screens/ContextManager.h"
#include "game/screens/privacy/PrivacyView.h"
#include "game/screens/settings/SettingView.h"

// Takes one step back: an open privacy panel is closed first, then an open settings panel, and
// only with neither does the stack decide. From the game screen it calls Now_To_Home, then pushes
// the level select.
bool GoBack() {
    ContextManager* stack = Singleton<ContextManager>::Instance();
    engine::Scene* scene = engine::Scene::Active();
    if (stack == nullptr || scene == nullptr) return false;
    if (PrivacyView* privacy = scene->FindObjectOfType<PrivacyView>()) {
        privacy->CloseBtnClick();
        return true;
    }
    if (SettingView* panel = scene->FindObjectOfType<SettingView>()) {
        panel->CloseBtnClick();
        return true;
    }
    const BaseContext* top = stack->PeekOrNull();
    // Compares addresses, which works because contexts point to UIType's shared objects.
    if (top == nullptr || &top->ViewType() != &UIType::GameView) return false;
    if (GameManager* game = GameManager::Instance()) game->Now_To_Home();
    stack->Push(std::make_unique<LevelViewContext>());
    return true;
}
