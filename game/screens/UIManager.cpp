// UIManager: screens from templates by resource path, one instance each.
#include "game/screens/UIManager.h"

#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/support/DebugHelper.h"
#include "game/support/DictionaryExtension.h"

// Keeps one instance of each screen in a dictionary keyed by the address of its UIType, building
// it from its template when no usable one is held. The constructor finds the canvas and empties
// it, and GetSingleUI then places the screens it makes there. Canvas and screens are held by
// handle, so an object destroyed elsewhere is noticed on the next lookup. Without an active scene
// or a canvas the handle stays empty, and screens are made with no canvas above them.
UIManager::UIManager() {
    engine::Scene* scene = engine::Scene::Active();
    if (scene == nullptr) return;
    engine::GameObject* canvas = scene->Find("Canvas");
    if (canvas == nullptr) {
        DebugHelper::LogError("UIManager: the scene has no active object named \"Canvas\"");
        return;
    }
    _canvas = canvas->handle();
    // The children are copied out first, so the loop that destroys them does not walk the canvas's
    // own child list.
    std::vector<engine::GameObject*> children;
    for (engine::Transform* child : canvas->transform().children())
        children.push_back(&child->gameObject());
    for (engine::GameObject* child : children)
        scene->Destroy(*child);
}

engine::GameObject* UIManager::GetSingleUI(const UIType& uiType) {
    if (const auto it = _UIDict.find(&uiType); it != _UIDict.end()) {
        // An object waiting to be destroyed can still be reached through its handle, so it is
        // turned down here just like a missing one.
        if (engine::GameObject* live = it->second.get(); live != nullptr && !live->pendingDestroy())
            return live;
    }
    engine::Scene* scene = engine::Scene::Active();
    const engine::Resources* resources =
        scene != nullptr ? scene->FindObjectOfType<engine::Resources>() : nullptr;
    const engine::Template* t = resources != nullptr ? resources->Load(uiType.Path) : nullptr;
    if (t == nullptr) {
        DebugHelper::LogFormatError("UIManager: no screen template at \"{0}\"", uiType.Path);
        return nullptr;
    }
    engine::GameObject* canvas = _canvas.get();
    engine::GameObject& screen = t->Instantiate(*scene, nullptr);
    // Under the canvas with the template's own local placement, not its world one.
    if (canvas != nullptr) screen.transform().SetParent(&canvas->transform(), false);
    screen.SetName(uiType.Name);
    // The key may still hold the handle of a destroyed instance, which a plain insert would keep.
    DictionaryExtension::AddOrReplace(_UIDict, &uiType, screen.handle());
    return &screen;
}

void UIManager::DestroySingleUI(const UIType& uiType) {
    const auto it = _UIDict.find(&uiType);
    if (it == _UIDict.end()) return;
    // The entry is erased even if the object is already gone, so the next GetSingleUI builds a new
    // one.
    if (engine::GameObject* live = it->second.get(); live != nullptr) live->scene().Destroy(*live);
    _UIDict.erase(it);
}
