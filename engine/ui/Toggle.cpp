// Toggle state and its two looks.
#include "engine/ui/Toggle.h"

namespace engine {

void Toggle::Awake() {
    Selectable::Awake();
    ShowState();
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (isOn_ == on) {
        ShowState();
        return;
    }
    isOn_ = on;
    ShowState();
    // Listeners run last, after the new value is stored and shown, so one that reads isOn() or
    // calls SetIsOn itself starts from the finished change.
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowState() {
    if (GameObject* g = onGraphic.get()) g->SetActive(isOn_);
    if (GameObject* g = offGraphic.get()) g->SetActive(!isOn_);
}

}  // namespace engine
