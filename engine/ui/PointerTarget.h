// What a canvas tells the control a touch began on, and a drag taker (a scrolling list).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

struct PointerEvent {
    int fingerId = 0;
    Vector2 position;       // canvas units
    Vector2 pressPosition;  // where the touch began
    bool inside = false;    // the position lies in the receiver's rectangle
};

// A touch goes to the target it began on until it ends. A target that does not take drags
// gives the touch up to the nearest enclosing one that does once the finger has moved
// PointerTarget::kDragThreshold from where it began (the press is cancelled first).
class PointerTarget : public Component {
public:
    static constexpr float kDragThreshold = 24;  // canvas units

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerMove(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // The touch is gone without a release here (handed to a drag taker, or the target hidden).
    virtual void OnPointerCancel() {}

    virtual bool TakesDrags() const { return false; }
    virtual void OnDragBegin(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnDragEnd(const PointerEvent&) {}
};

}  // namespace engine
