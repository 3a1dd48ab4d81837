// Position, z angle and scale of a scene object, and its place in the hierarchy.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

// Angles are degrees, normalised to [0, 360). Quarter turns use exact sines, so four -90 turns
// read back exactly 0 and one reads back 270.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) { localPosition_ = p; }
    Vector3 position() const;  // world
    void SetPosition(Vector3 world);

    float localEulerZ() const { return localAngle_; }
    void SetLocalEulerZ(float degrees) { localAngle_ = NormaliseAngle(degrees); }
    float eulerZ() const;  // world
    void SetEulerZ(float worldDegrees);
    // Adds to the local angle (positive is counter-clockwise, as in the world's y-up frame).
    void Rotate(float degrees) { SetLocalEulerZ(localAngle_ + degrees); }

    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) { localScale_ = s; }
    Vector3 lossyScale() const;

    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int i) const { return *children_.at(static_cast<size_t>(i)); }
    const std::vector<Transform*>& children() const { return children_; }
    // Re-parents (nullptr: to the scene root). Keeps the world position when asked.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Find(const std::string& childName) const;  // direct child by name

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    static float NormaliseAngle(float degrees);
    // Rotates v about z; exact for multiples of 90 degrees.
    static Vector3 RotateZ(Vector3 v, float degrees);

private:
    friend class GameObject;
    friend class Scene;
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    float localAngle_ = 0;
    Vector3 localScale_ = Vector3::one();
};

}  // namespace engine
