// Reuses copies of templates: Get takes a parked copy or builds one, Release parks it.
#pragma once

#include <map>
#include <vector>

#include "engine/core/Template.h"

namespace engine {

class ObjectPool {
public:
    explicit ObjectPool(Scene& scene) : scene_(scene) {}

    // An active copy of `tmpl` under `parent`. The reference is valid until the copy is
    // destroyed; keep a handle to hold it longer.
    GameObject& Get(const Template& tmpl, Transform* parent = nullptr);
    // Deactivates the copy and keeps it for the next Get of its template. A copy that did not
    // come from this pool is destroyed instead.
    void Release(GameObject& object);
    // Parked copies of a template that are still alive.
    std::size_t ParkedCount(const Template& tmpl) const;

private:
    Scene& scene_;
    std::map<const Template*, std::vector<Handle<GameObject>>> parked_;
    std::vector<std::pair<Handle<GameObject>, const Template*>> issued_;
};

}  // namespace engine
