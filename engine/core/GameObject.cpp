// Scene objects: activity, component attachment.
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"

namespace engine {

// Works out effective activity by walking up the parent links, and hands activity changes and new
// components to the scene for the follow-up.
GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o != nullptr;
         o = o->transform_.parent_ ? &o->transform_.parent_->gameObject() : nullptr) {
        if (!o->activeSelf_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // The flag is changed first so that activeInHierarchy already answers with the new state
    // during the refresh.
    scene_.RefreshSubtree(*this);
}

Handle<GameObject> GameObject::handle() {
    return scene_.HandleOf(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Set before Register, because the component's scene() and transform() dereference owner_.
    ref.owner_ = this;
    components_.push_back(std::move(c));
    scene_.Register(ref);
}

}  // namespace engine
