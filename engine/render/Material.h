// A material's named float properties: what a shader would read, set by behaviours and read by
// whatever draws with the material. A component, so its object owns it and everyone else holds
// a handle to it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Material : public Component {
public:
    void SetFloat(const std::string& property, float value);
    // The property's value; `fallback` when it was never set.
    float GetFloat(const std::string& property, float fallback = 0) const;
    bool HasProperty(const std::string& property) const;

private:
    // Few properties a material: a flat list beats a map.
    std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace engine
