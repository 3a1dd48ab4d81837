// The game's toast facade: a plain and a formatted short message over any screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/platform/ToastBridge.h"
#include "game/support/DebugHelper.h"

class ToastManager : public engine::Component {
public:
    // The live manager of the active scene (found and stored on first use), or nullptr.
    static ToastManager* Instance();

    // Takes the host activity from the bridge. Called once by the game controller at start-up.
    void Initialized();
    void ShowToast(const std::string& toastStr);
    // {0}, {1}, ... filled with the arguments' text.
    void ShowToastFormat(std::string_view toastStr, const std::vector<std::string>& args);
    template <class... Args>
    void ShowToastFormat(std::string_view toastStr, const Args&... args) {
        ShowToastFormat(toastStr, std::vector<std::string>{DebugHelper::ToText(args)...});
    }

    engine::ToastBridge::Activity activity = 0;
    // Shared by every formatted toast; empty between calls.
    static inline std::string toastBuilder;

private:
    static inline engine::InstanceSlot<ToastManager> instance;
};
