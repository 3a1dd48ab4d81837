// Base of every behaviour attached to a scene object, with the engine's lifecycle hooks.
#pragma once

#include <cstdint>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Renderer;
class Scene;
class SortingGroup;
class Transform;

// Lifecycle: Awake (created) -> OnEnable -> Start (once, before the first Update) -> Update
// once per frame while enabled and active in the hierarchy -> OnDisable -> OnDestroy.
// OnApplicationPause reaches every live component on an active object.
class Component {
public:
    virtual ~Component() = default;

    // The draw list asks every component of the scene, every frame, whether it draws or groups
    // what does: answered so rather than by a cast, which compares type names.
    virtual const Renderer* AsRenderer() const { return nullptr; }
    virtual const SortingGroup* AsSortingGroup() const { return nullptr; }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this component; its first step runs at once.
    RoutineHandle StartCoroutine(Routine routine);
    // The same for a routine that acts on `boundTo`: it also ends once `boundTo` is destroyed
    // (from the moment it is marked, not at the end of the frame), even while this one lives.
    RoutineHandle StartCoroutine(Routine routine, const GameObject& boundTo);
    // Stops a routine by handle; stopping an ended or foreign routine does nothing.
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    ObjectId id() const { return id_; }
    bool pendingDestroy() const { return pendingDestroy_; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    ObjectId id_;
    std::uint64_t order_ = 0;  // creation order
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable sent without a matching OnDisable
    bool pendingDestroy_ = false;
};

}  // namespace engine
