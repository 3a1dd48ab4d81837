// Plays named animation states, one current state per layer.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    float speed = 1;

    // Makes `state` the current state of `layer`, from its start (also when it already is).
    void Play(std::string state, int layer = 0);
    // The state last played on the layer; empty when none was. Valid until the next Play.
    const std::string& currentState(int layer = 0) const;
    // How many times Play was called, on any layer: lets callers see a restart.
    int playCount() const { return playCount_; }

private:
    std::map<int, std::string> states_;
    int playCount_ = 0;
};

}  // namespace engine
