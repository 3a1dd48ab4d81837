// Transform maths and hierarchy links.
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// Converts points, angles and scales between a transform's local space and the world by recursing
// through parent_ up to the root. Nothing is cached, so a world read reflects the ancestors as
// they stand. Only local values are stored, and the world setters first convert into the parent's
// space. Re-parenting is handed to the owner's scene.
float Transform::NormaliseAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // Adding 360 to a tiny negative remainder such as -1e-9 rounds to exactly 360.0f, which lies
    // outside [0, 360).
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vector3 Transform::RotateZ(Vector3 v, float degrees) {
    float a = NormaliseAngle(degrees);
    float s = 0, c = 1;
    if (a == 0) {
        s = 0, c = 1;
    } else if (a == 90) {
        s = 1, c = 0;
    } else if (a == 180) {
        s = 0, c = -1;
    } else if (a == 270) {
        s = -1, c = 0;
    } else {
        double r = static_cast<double>(a) * std::numbers::pi / 180.0;
        s = static_cast<float>(std::sin(r));
        c = static_cast<float>(std::cos(r));
    }
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then translate: with scale 2, angle 90 and position (5, 0), local (1, 0)
    // becomes (2, 0), then (0, 2), then (5, 2).
    Vector3 p = RotateZ(local.Scaled(localScale_), localAngle_) + localPosition_;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = RotateZ(p - localPosition_, -localAngle_);
    // A zero scale has no inverse, so that axis collapses to 0 instead of giving infinity or NaN.
    auto inv = [](float s) { return s == 0 ? 0.0f : 1.0f / s; };
    return {p.x * inv(localScale_.x), p.y * inv(localScale_.y), p.z * inv(localScale_.z)};
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float Transform::eulerZ() const {
    return parent_ ? NormaliseAngle(parent_->eulerZ() + localAngle_) : localAngle_;
}

void Transform::SetEulerZ(float worldDegrees) {
    SetLocalEulerZ(parent_ ? worldDegrees - parent_->eulerZ() : worldDegrees);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale().Scaled(localScale_) : localScale_;
}

Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_) {
        if (c->gameObject().name() == childName) return c;
    }
    return nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    owner_.scene().Reparent(owner_, parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

}  // namespace engine
