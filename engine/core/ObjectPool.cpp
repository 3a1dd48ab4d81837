// Object pool keyed by template.
#include "engine/core/ObjectPool.h"

#include <algorithm>

namespace engine {

GameObject& ObjectPool::Get(const Template& tmpl, Transform* parent) {
    auto& list = parked_[&tmpl];
    while (!list.empty()) {
        Handle<GameObject> h = list.back();
        list.pop_back();
        if (GameObject* o = h.get(); o != nullptr && !o->pendingDestroy()) {
            o->transform().SetParent(parent, false);
            o->SetActive(true);
            issued_.emplace_back(h, &tmpl);
            return *o;
        }
    }
    GameObject& fresh = tmpl.Instantiate(scene_, parent);
    // A copy on its way out is never parked again: forgetting it keeps this list as short as
    // the copies in use.
    std::erase_if(issued_, [](auto& e) { return !e.first.alive() || e.first->pendingDestroy(); });
    issued_.emplace_back(scene_.HandleOf(fresh), &tmpl);
    return fresh;
}

void ObjectPool::Release(GameObject& object) {
    Handle<GameObject> h = scene_.HandleOf(object);
    auto it = std::find_if(issued_.begin(), issued_.end(), [&](auto& e) { return e.first == h; });
    if (it == issued_.end()) {
        scene_.Destroy(object);
        return;
    }
    const Template* tmpl = it->second;
    issued_.erase(it);
    object.SetActive(false);
    parked_[tmpl].push_back(h);
}

std::size_t ObjectPool::ParkedCount(const Template& tmpl) const {
    auto it = parked_.find(&tmpl);
    if (it == parked_.end()) return 0;
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](auto& h) { return h.alive(); }));
}

}  // namespace engine
