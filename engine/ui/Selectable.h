// The base of the controls a touch can press (buttons, toggles): interactable flag and looks.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerTarget.h"

namespace engine {

class Image;

// A press shows the pressed look while the finger stays on the control; leaving the control
// cancels the press for good (coming back does not re-arm it); a release on it is a click.
// A control that is not interactable still takes its touches (so they never reach what lies
// beneath) but shows the disabled look and never clicks.
class Selectable : public PointerTarget {
public:
    // The graphic the looks tint; unset: the first Graphic on this object.
    Handle<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Shown while pressed when the target is an Image; empty: only the colour changes.
    Sprite pressedSprite;

    bool interactable() const { return interactable_; }
    // Turning it off while pressed cancels the press.
    void SetInteractable(bool on);
    bool pressed() const { return pressed_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerMove(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerCancel() override;

protected:
    // A press and a release inside, while interactable.
    virtual void Click() = 0;
    void Awake() override { RefreshLook(); }
    void OnDisable() override { OnPointerCancel(); }

private:
    Graphic* Target() const;
    void SetPressed(bool pressed);
    void RefreshLook();

    bool interactable_ = true;
    bool pressed_ = false;
    Sprite releasedSprite_;
};

}  // namespace engine
