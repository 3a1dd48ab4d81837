// Collider boxes, the registry of enabled colliders and the ray cast.
#include "engine/render/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Physics.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Enabled colliders, in the order they were enabled. Main thread only.
std::vector<BoxCollider*>& EnabledColliders() {
    // Built on the first call, so the registry exists before the first collider joins it. It holds
    // plain pointers and owns nothing.
    static std::vector<BoxCollider*> colliders;
    return colliders;
}

// Removes every entry equal to `c` and does nothing when there is none, so it may be called on a
// collider that was never enabled.
void Forget(BoxCollider* c) {
    std::erase(EnabledColliders(), c);
}

// Distance along a unit ray at which it enters the box, if it does so ahead of its origin.
std::optional<float> EntryDistance(const Ray& ray, Vector3 dir, const Bounds& box) {
    const float origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {dir.x, dir.y, dir.z};
    const Vector3 lo = box.min(), hi = box.max();
    const float mins[3] = {lo.x, lo.y, lo.z};
    const float maxs[3] = {hi.x, hi.y, hi.z};
    // The ray is inside the box from the latest entry over the three axes to the earliest exit.
    // From z -10 along +z to a box spanning z -0.5 to 0.5, enter becomes 9.5 and exit 10.5.
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces never crosses them, and dividing by zero could give
        // NaN. It misses unless it runs between them or along one.
        if (d[i] == 0) {
            if (origin[i] < mins[i] || origin[i] > maxs[i]) return std::nullopt;
            continue;
        }
        float t0 = (mins[i] - origin[i]) / d[i];
        float t1 = (maxs[i] - origin[i]) / d[i];
        // A ray going down the axis meets the max face first.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    // A negative entry means the box is behind the origin or around it, and neither is a hit.
    // Starting exactly on the near face hits at distance 0.
    if (enter > exit || enter < 0) return std::nullopt;
    return enter;
}

// The highest key among the enabled renderers of the object and its children, or nullopt when it
// has none.
std::optional<DrawKey> TopDrawKey(const GameObject& object) {
    std::optional<DrawKey> top;
    for (Renderer* r : object.GetComponentsInChildren<Renderer>()) {
        if (!r->enabled()) continue;
        DrawKey k = r->drawKey();
        if (!top || *top < k) top = k;
    }
    return top;
}

}  // namespace

Bounds BoxCollider::bounds() const {
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    // A mirrored scale makes a half size negative; the absolute values below keep the extents from
    // going negative.
    const Vector3 half = size.Scaled(scale) * 0.5f;
    const float angle = t.eulerZ();
    // Turn the box's two side vectors and take the extent each reaches along x and y.
    const Vector3 side1 = Transform::RotateZ({half.x, 0, 0}, angle);
    // With half sizes 1 and 0.5 and a quarter turn, the sides become (0, 1) and (-0.5, 0), which
    // gives extents 0.5 and 1.
    const Vector3 side2 = Transform::RotateZ({0, half.y, 0}, angle);
    return {t.TransformPoint(center),
            {std::fabs(side1.x) + std::fabs(side2.x), std::fabs(side1.y) + std::fabs(side2.y),
             std::fabs(half.z)}};
}

// The registry would otherwise keep a dangling pointer.
BoxCollider::~BoxCollider() {
    Forget(this);
}

void BoxCollider::OnEnable() {
    // Removing first rules out a second entry and moves a collider enabled again to the end of the
    // order.
    Forget(this);
    EnabledColliders().push_back(this);
}

void BoxCollider::OnDisable() {
    Forget(this);
}

bool Physics::DrawnAbove(const BoxCollider& a, const BoxCollider& b) {
    std::optional<DrawKey> ka = TopDrawKey(a.gameObject());
    std::optional<DrawKey> kb = TopDrawKey(b.gameObject());
    // An object with no enabled renderer is never above another, so two such objects give false
    // both ways round, as equal keys do.
    if (!ka) return false;
    if (!kb) return true;
    return *kb < *ka;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit,
                      const RaycastTieBreak& tieBreak) {
    Scene* active = Scene::Active();
    const float length = ray.direction.Magnitude();
    if (active == nullptr || length == 0) return false;
    // With a unit direction, maxDistance and hit.distance are in world units however long the
    // ray's direction is.
    const Vector3 dir = ray.direction / length;
    // Entry distances closer than this count as the same surface.
    constexpr float kTie = 1e-5f;

    BoxCollider* best = nullptr;
    float bestDistance = 0;
    // Copy: a tie-break may change what is enabled.
    const std::vector<BoxCollider*> colliders = EnabledColliders();
    for (BoxCollider* c : colliders) {
        // The registry mixes scenes, and a tie-break run earlier in this loop may have disabled
        // this collider, so both are checked at each step.
        if (&c->scene() != active || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().pendingDestroy()) continue;
        std::optional<float> d = EntryDistance(ray, dir, c->bounds());
        if (!d || *d > maxDistance) continue;
        if (best == nullptr || *d < bestDistance - kTie) {
            best = c;
            bestDistance = *d;
        } else if (std::fabs(*d - bestDistance) <= kTie) {
            // The newcomer goes first and the current best second. When neither is above, the
            // collider enabled earlier stays.
            bool wins = tieBreak ? tieBreak(*c, *best) : DrawnAbove(*c, *best);
            if (wins) {
                best = c;
                // Keeping the smaller distance stops a run of ties from creeping away from the
                // ray's origin; the reported distance may be up to kTie short of the winner's own.
                bestDistance = std::min(bestDistance, *d);
            }
        }
    }
    // `hit` is left untouched on a miss.
    if (best == nullptr) return false;
    hit.collider = best;
    hit.transform = &best->transform();
    hit.distance = bestDistance;
    hit.point = ray.origin + dir * bestDistance;
    return true;
}

}  // namespace engine
