// An axis-aligned box in its object's space that rays can hit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A world box, as a centre and half extents.
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size, never negative
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
};

class BoxCollider : public Component {
public:
    Vector3 center;                 // in the object's local space
    Vector3 size = Vector3::one();  // in the object's local units

    // The box in world space: centre through the transform, size by the world scale and
    // turned by the world z angle. Exact for quarter turns; other angles give the box that
    // encloses the turned one.
    Bounds bounds() const;

    ~BoxCollider() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
