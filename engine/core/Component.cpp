// Component helpers that need the scene.
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}
Scene& Component::scene() const {
    return owner_->scene();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before it is attached (a configure step) only the flag is set.
    if (owner_ != nullptr) scene().RefreshEnableState(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !pendingDestroy_ && owner_->activeInHierarchy();
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    return scene().scheduler().Start(std::move(routine), id_);
}

RoutineHandle Component::StartCoroutine(Routine routine, const GameObject& boundTo) {
    if (boundTo.pendingDestroy()) return {};  // already gone for the routine's purposes
    return scene().scheduler().Start(std::move(routine), id_, boundTo.id());
}

void Component::StopCoroutine(RoutineHandle handle) {
    scene().scheduler().Stop(handle);
}

void Component::StopAllCoroutines() {
    scene().scheduler().StopOwnedBy(id_);
}

}  // namespace engine
