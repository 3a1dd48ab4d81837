// Animator state bookkeeping and clip-end events.
#include "engine/anim/Animator.h"

#include <vector>

#include "engine/core/Scene.h"

namespace engine {

// Keeps one current state per layer and, on each update, advances its time and collects the clips
// that have just ended before reporting them. Play restarts a layer from zero and clears its ended
// mark, so the same clip can report its end again.
void Animator::Play(std::string state, int layer) {
    layers_[layer] = Layer{std::move(state), 0, false};
    ++playCount_;
}

const std::string& Animator::currentState(int layer) const {
    static const std::string none;
    auto it = layers_.find(layer);
    return it == layers_.end() ? none : it->second.state;
}

float Animator::stateTime(int layer) const {
    auto it = layers_.find(layer);
    return it == layers_.end() ? 0 : it->second.time;
}

void Animator::OnEnable() {
    if (!defaultState.empty()) Play(defaultState, 0);
}

void Animator::Update() {
    std::vector<std::pair<std::string, int>> ended;
    for (auto& [index, layer] : layers_) {
        layer.time += scene().deltaTime() * speed;
        auto len = clipLengths.find(layer.state);
        // The ended mark limits the event to one per Play, although time keeps growing past the
        // clip's length.
        if (!layer.ended && len != clipLengths.end() && layer.time >= len->second) {
            layer.ended = true;
            ended.emplace_back(layer.state, index);
        }
    }
    // Handlers may disable the animator or hide its object; they run after the walk.
    for (auto& [state, index] : ended) {
        if (onClipEnd) onClipEnd(state, index);
    }
}

}  // namespace engine
