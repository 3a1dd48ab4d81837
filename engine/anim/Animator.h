// Plays named animation states, one current state per layer, with an event at a clip's end.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
    float speed = 1;
    // The state each layer plays when the animator is enabled (as a controller restarts).
    std::string defaultState;
    // Length in seconds of each state's clip; a state without one never ends.
    std::map<std::string, float> clipLengths;
    // Called once when a layer's clip reaches its end (an animation event at the last frame).
    std::function<void(const std::string& state, int layer)> onClipEnd;

    // Makes `state` the current state of `layer`, from its start (also when it already is).
    void Play(std::string state, int layer = 0);
    // The state last played on the layer; empty when none was. Valid until the next Play.
    const std::string& currentState(int layer = 0) const;
    // Seconds the layer's current state has played.
    float stateTime(int layer = 0) const;
    // How many times Play was called, on any layer: lets callers see a restart.
    int playCount() const { return playCount_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Layer {
        std::string state;
        float time = 0;
        bool ended = false;
    };
    std::map<int, Layer> layers_;
    int playCount_ = 0;
};

}  // namespace engine
