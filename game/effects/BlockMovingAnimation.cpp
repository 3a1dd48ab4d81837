// Per-frame step of the piece move.
#include "game/effects/BlockMovingAnimation.h"

#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

void BlockMovingAnimation::SetAnimation(float t, engine::Vector3 d, std::function<void()> action) {
    duration = t;
    fraction = 0;
    startPos = transform().localPosition();
    destination = d;
    callback = std::move(action);
}

void BlockMovingAnimation::Update() {
    // Arrival was shown last frame; the action and the stop come one frame later, so the
    // piece reads as moving until then.
    if (fraction >= 1) {
        if (callback) {
            auto action = callback;  // the action may start a new move and replace it
            action();
        }
        transform().SetLocalPosition(destination);
        SetEnabled(false);
    }
    // A zero-length move arrives at once instead of dividing by zero.
    const float dt = scene().deltaTime();
    fraction += duration > 0 ? dt / duration : 1.0f;
    transform().SetLocalPosition(
        engine::Vector3::Lerp(startPos, destination, engine::Mathf::Clamp01(fraction)));
}
