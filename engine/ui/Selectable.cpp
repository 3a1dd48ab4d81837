// Press, cancel and release, and the looks that go with them.
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace engine {

// Pointer events reach the looks through SetPressed, which acts only on a real change, swaps the
// sprite and ends in RefreshLook, where the tint follows from both flags. Only a pointer down sets
// the pressed flag, so a release clicks only if the press lasted until then.
Graphic* Selectable::Target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    if (!on) SetPressed(false);
    RefreshLook();
}

void Selectable::SetPressed(bool pressed) {
    if (pressed_ == pressed) return;
    pressed_ = pressed;
    if (auto* image = dynamic_cast<Image*>(Target()); image != nullptr && !pressedSprite.empty()) {
        if (pressed) {
            // Saved at each press, so a sprite assigned between presses is the one restored.
            releasedSprite_ = image->sprite;
            image->sprite = pressedSprite;
        } else {
            image->sprite = releasedSprite_;
        }
    }
    RefreshLook();
}

void Selectable::RefreshLook() {
    Graphic* g = Target();
    if (g == nullptr) return;
    g->stateTint = !interactable_ ? disabledColor : (pressed_ ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (interactable_) SetPressed(true);
}

void Selectable::OnPointerMove(const PointerEvent& e) {
    if (!e.inside) SetPressed(false);
}

void Selectable::OnPointerUp(const PointerEvent& e) {
    const bool click = pressed_ && e.inside && interactable_;
    // The flag is cleared before Click runs, so the handler already sees the control released.
    SetPressed(false);
    if (click) Click();
}

void Selectable::OnPointerCancel() {
    SetPressed(false);
}

}  // namespace engine
