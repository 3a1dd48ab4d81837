// Animator state bookkeeping.
#include "engine/anim/Animator.h"

namespace engine {

void Animator::Play(std::string state, int layer) {
    states_[layer] = std::move(state);
    ++playCount_;
}

const std::string& Animator::currentState(int layer) const {
    static const std::string none;
    auto it = states_.find(layer);
    return it == states_.end() ? none : it->second;
}

}  // namespace engine
