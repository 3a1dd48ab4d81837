// Draws the skeletal-animation character on its own object in the canvas, in its rectangle,
// instead of in the world: a character that sits among the controls and scales with them.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"

namespace engine {

class SkeletonAnimation;
class SpriteRenderer;
struct SkeletonData;

// Add it after the skeleton's data is set: it turns the skeleton's world sprites off (they would
// draw in the world, behind every control) and paints them, posed as the skeleton poses them,
// with the canvas. The skeleton's origin sits at `origin` (fractions of the rectangle) and
// `unitsWide` skeleton units span the rectangle's width, at the same scale both ways. The
// graphic's colour (and a button's pressed look) tints every attachment.
class SkeletonGraphic : public Graphic {
public:
    Vector2 origin{0.5f, 0};
    float unitsWide = 1;

    void Paint(UiPainter& painter, const UiRect& rect) override;

protected:
    void Awake() override { TakeOver(); }

private:
    void TakeOver();

    const SkeletonData* takenFor_ = nullptr;
    std::vector<Handle<SpriteRenderer>> attachments_;  // in draw order
};

}  // namespace engine
