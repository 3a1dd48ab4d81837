// Templates the game loads by resource path ("View/LevelView"), as from an engine's resource
// folder.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {

// The scene data registers each loadable template under its path when it builds the scene; the
// templates themselves belong to the scene data, which outlives the scene.
class Resources : public Component {
public:
    void Register(const std::string& path, const Template& t) { templates_[path] = &t; }
    // The template stored at `path`, or nullptr when there is none.
    const Template* Load(const std::string& path) const {
        const auto it = templates_.find(path);
        return it == templates_.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, const Template*> templates_;
};

}  // namespace engine
