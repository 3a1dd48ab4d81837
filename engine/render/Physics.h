// Ray casts against the box colliders of the active scene.
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/render/Ray.h"

namespace engine {

class BoxCollider;
class Transform;

// What a ray cast met. The pointers are valid for the current call only.
struct RaycastHit {
    BoxCollider* collider = nullptr;
    Transform* transform = nullptr;
    Vector3 point;
    float distance = 0;
};

// True when `a` should win over `b` when a ray enters both at the same distance.
using RaycastTieBreak = std::function<bool(const BoxCollider& a, const BoxCollider& b)>;

class Physics {
public:
    // The nearest collider whose box the ray enters within maxDistance (world units along
    // the ray) among enabled colliders on active objects of the active scene that are not
    // being destroyed. A box that holds the ray's origin is not hit. Boxes entered at the
    // same distance go to `tieBreak`, by default to DrawnAbove. False when nothing is hit.
    static bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit,
                        const RaycastTieBreak& tieBreak = {});

    // The default tie-break: the collider whose object (or a descendant) holds the renderer
    // drawn on top wins; a collider with nothing drawn loses to one that has something.
    // With no difference the collider enabled first wins.
    static bool DrawnAbove(const BoxCollider& a, const BoxCollider& b);
};

}  // namespace engine
