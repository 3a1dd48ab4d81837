// A control's rectangle: anchors in its parent's rectangle, a pivot, a size and an offset.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A rectangle in canvas units, y up.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax();
    }
    bool operator==(const UiRect&) const = default;
};

// Scale then move: what a control's local rectangle is drawn as on the canvas.
struct UiFrame {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    UiRect Apply(const UiRect& r) const {
        const Vector2 a = Apply(Vector2{r.x, r.y});
        return {a.x, a.y, r.width * sx, r.height * sy};
    }
};

// The anchors are fractions of the parent's rectangle (0, 0 its bottom-left, 1, 1 its top-right).
// With both anchors at one point the control has `sizeDelta` as its size and sits with its pivot
// `anchoredPosition` away from that point; with the anchors apart it stretches between them and
// `sizeDelta` is added to the stretch. The object's local scale (x, y) scales the control and its
// children about the pivot (a pressed button's squeeze); its position and angle are not used.
// An object under a canvas without a RectTransform fills its parent's rectangle.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition{0, 0};
    // A backdrop: the edges it has on the canvas's (the safe area's) edges reach out to the
    // screen's, under the system's bars. Its children are still laid out within the safe part.
    bool reachesScreenEdges = false;

    // Fixed size at one anchor point.
    void Place(Vector2 anchor, Vector2 size, Vector2 position = {0, 0},
               Vector2 pivotAt = {0.5f, 0.5f});
    // Stretches between the anchors, with the edges `offsetMin` (left, bottom) and `offsetMax`
    // (right, top) away from them (offsetMax is usually negative to inset).
    void Stretch(Vector2 anchorMinAt, Vector2 anchorMaxAt, Vector2 offsetMin = {0, 0},
                 Vector2 offsetMax = {0, 0});
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsets(Vector2 offsetMin, Vector2 offsetMax);

    // The rectangle in the parent's own (unscaled) space, from the parent's rectangle.
    UiRect LocalRectIn(const UiRect& parent) const;

    // Results of the canvas's last layout: the rectangle in the parent's space, the mapping of
    // that space to the canvas, and the rectangle as it shows on the canvas.
    const UiRect& rect() const { return rect_; }
    const UiFrame& frame() const { return frame_; }
    const UiRect& canvasRect() const { return canvasRect_; }

private:
    friend class Canvas;
    UiRect rect_;
    UiFrame frame_;
    UiRect canvasRect_;
};

}  // namespace engine
