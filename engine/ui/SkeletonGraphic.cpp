// A skeleton painted in canvas units: each attachment's world quad taken into the skeleton
// object's own space, then scaled into the rectangle.
#include "engine/ui/SkeletonGraphic.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {

// A point of `t`'s space in the space of its ancestor `root`.
Vector3 IntoAncestor(const Transform& t, const Transform& root, Vector3 p) {
    // Each level applies scale, then rotation, then offset, and the walk stops before root, so
    // root's own local transform stays out of the result. With scale 2, no rotation and offset (5,
    // 0), the point (1, 0) becomes (7, 0); adding the offset first would give (12, 0).
    for (const Transform* at = &t; at != nullptr && at != &root; at = at->parent())
        p = Transform::RotateZ(p.Scaled(at->localScale()), at->localEulerZ()) + at->localPosition();
    return p;
}

}  // namespace

void SkeletonGraphic::TakeOver() {
    auto* skeleton = gameObject().GetComponent<SkeletonAnimation>();
    takenFor_ = skeleton != nullptr ? skeleton->skeletonData() : nullptr;
    attachments_.clear();
    std::vector<SpriteRenderer*> sprites =
        gameObject().GetComponentsInChildren<SpriteRenderer>(true);
    // The sort is stable, so sprites with equal sortingOrder keep the order in which the children
    // were listed. Paint walks the list in this order.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) {
                         return a->sortingOrder < b->sortingOrder;
                     });
    for (SpriteRenderer* r : sprites) {
        r->SetEnabled(false);
        attachments_.push_back(scene().HandleOf(*r));
    }
}

void SkeletonGraphic::Paint(UiPainter& painter, const UiRect& rect) {
    // New skeleton data rebuilt the attachments: take the new ones over.
    if (auto* skeleton = gameObject().GetComponent<SkeletonAnimation>();
        skeleton != nullptr && skeleton->skeletonData() != takenFor_)
        TakeOver();
    if (rect.width <= 0 || unitsWide <= 0) return;
    DrawListWriter& w = painter.writer();
    const Color tint = DrawColor();
    const CanvasFit& fit = painter.fit();
    const float k = rect.width / unitsWide;
    const Vector2 at{rect.x + origin.x * rect.width, rect.y + origin.y * rect.height};
    const Transform& root = transform();
    for (const Handle<SpriteRenderer>& h : attachments_) {
        const SpriteRenderer* r = h.get();
        if (r == nullptr || r->sprite.empty() || !r->gameObject().activeInHierarchy()) continue;
        const Color c{r->color.r * tint.r, r->color.g * tint.g, r->color.b * tint.b,
                      r->color.a * tint.a};
        if (c.a <= 0 && !w.keepHidden()) continue;
        const Transform& t = r->transform();
        const Vector2 size = r->sprite.worldSize();
        const float sw = size.x, sh = size.y;
        const float left = -r->sprite.pivot.x * sw, bottom = -r->sprite.pivot.y * sh;
        // Corners clockwise from the top-left, with their uv.
        const Vector3 local[4] = {{left, bottom + sh, 0},
                                  {left + sw, bottom + sh, 0},
                                  {left + sw, bottom, 0},
                                  {left, bottom, 0}};
        const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        std::uint8_t rgba[4];
        ColorBytes(c, rgba);
        w.SetPaced(r->paced);  // posed by a paced skeleton
        w.Begin(r->sprite.name);
        std::int32_t v[4];
        Vector2 px[4];
        for (int i = 0; i < 4; ++i) {
            const Vector3 inSkeleton = IntoAncestor(t, root, local[i]);
            px[i] = fit.ToPixels({at.x + inSkeleton.x * k, at.y + inSkeleton.y * k});
            v[i] = w.Vertex(px[i], uv[i], rgba);
        }
        w.Quad(v[0], v[1], v[2], v[3]);
        // Loaded at the size its longer edge shows at.
        const Vector2 across = px[1] - px[0], down = px[3] - px[0];
        const float edge = std::max(std::hypot(across.x, across.y), std::hypot(down.x, down.y));
        w.End(edge);
    }
    w.SetPaced(false);
}

}  // namespace engine
