/*
 * Keeps named floats in a list where each name appears at most once: SetFloat overwrites a
 * matching entry or appends a new one, and the reads scan that list for an exact name match.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

void Material::SetFloat(const std::string& property, float value) {
    for (auto& [name, v] : floats_) {
        if (name == property) {
            v = value;
            return;
        }
    }
    floats_.emplace_back(property, value);
}

float Material::GetFloat(const std::string& property, float fallback) const {
    for (const auto& [name, v] : floats_) {
        if (name == property) return v;
    }
    return fallback;
}

bool Material::HasProperty(const std::string& property) const {
    return std::any_of(floats_.begin(), floats_.end(),
                       [&](const auto& p) { return p.first == property; });
}

}  // namespace engine
