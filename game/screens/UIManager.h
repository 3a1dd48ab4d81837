// The screen cache: one live instance of each screen, made from its template on first use and
// kept, hidden while covered, for the rest of the run.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "game/screens/UIType.h"
#include "game/support/Singleton.h"

class UIManager {
public:
    // The screen's live instance, made under the canvas on first use (a destroyed one counts as
    // absent and is made again). nullptr, with an error line naming the path, when no template
    // is stored there. Valid until the object is destroyed.
    engine::GameObject* GetSingleUI(const UIType& uiType);
    // Destroys the screen's instance (if it still exists) and forgets it.
    void DestroySingleUI(const UIType& uiType);

private:
    friend class Singleton<UIManager>;
    // Finds the active "Canvas" of the active scene and destroys whatever stands under it, so the
    // canvas then holds only the screens made here.
    UIManager();
    ~UIManager() = default;

    engine::Handle<engine::GameObject> _canvas;
    std::unordered_map<const UIType*, engine::Handle<engine::GameObject>> _UIDict;
};
