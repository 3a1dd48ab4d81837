// A switch: each click flips isOn, shows the matching look and tells the listeners.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle : public Selectable {
public:
    // Shown while on, and while off (either may be unset).
    Handle<GameObject> onGraphic;
    Handle<GameObject> offGraphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Listeners hear only a change, and only when `notify`.
    void SetIsOn(bool on, bool notify = true);

protected:
    void Awake() override;
    void Click() override { SetIsOn(!isOn_); }

private:
    void ShowState();
    bool isOn_ = false;
};

}  // namespace engine
