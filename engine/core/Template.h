// Templates are builders: instantiating one builds a fresh object tree under a parent.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Scene.h"

namespace engine {

class Template {
public:
    // Builds the tree and wires its internal references; returns the root.
    using Builder = std::function<GameObject&(Scene&, Transform* parent)>;

    Template() = default;
    Template(std::string name, Builder build) : name_(std::move(name)), build_(std::move(build)) {}

    const std::string& name() const { return name_; }
    bool valid() const { return static_cast<bool>(build_); }

    // Awake and OnEnable of the new components run after the whole tree is built.
    GameObject& Instantiate(Scene& scene, Transform* parent = nullptr) const {
        if (!build_) throw std::logic_error("template \"" + name_ + "\" has no builder");
        Scene::BuildBatch batch(scene);
        return build_(scene, parent);
    }

private:
    std::string name_;
    Builder build_;
};

}  // namespace engine
