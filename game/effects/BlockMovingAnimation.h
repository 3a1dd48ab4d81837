// Glides a piece to a local position over a set time, then runs an optional action.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// The piece counts as moving exactly while this component is enabled; the caller enables it
// before SetAnimation.
class BlockMovingAnimation : public engine::Component {
public:
    float duration = 0;  // seconds
    float fraction = 0;  // done at 1
    engine::Vector3 startPos;
    engine::Vector3 destination;
    std::function<void()> callback;

    // Starts from the current local position; a move already running is replaced, its
    // action dropped.
    void SetAnimation(float t, engine::Vector3 d, std::function<void()> action = nullptr);

protected:
    void Update() override;
};
