// Shows a settings switch as on or off from the state its panel's animator plays on a layer.
#pragma once

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace scene {

// The panel plays "SoundIsOpen" / "OpenSound" (on) and "SoundIsClose" / "CloseSound" (off) on
// layer 1, the music's on layer 2; this turns those into which of two looks shows. It touches the
// looks only when a new state was played, so a still panel costs no redraw.
class SwitchLook : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    int layer = 1;
    engine::Handle<engine::GameObject> onLook;
    engine::Handle<engine::GameObject> offLook;

    static bool IsOnState(const std::string& state) {
        return state.starts_with("Open") || state.ends_with("IsOpen");
    }

protected:
    void Update() override {
        const engine::Animator* a = animator.get();
        if (a == nullptr || a->playCount() == seen_) return;
        seen_ = a->playCount();
        const bool on = IsOnState(a->currentState(layer));
        if (engine::GameObject* o = onLook.get()) o->SetActive(on);
        if (engine::GameObject* o = offLook.get()) o->SetActive(!on);
    }

private:
    int seen_ = -1;
};

}  // namespace scene
