// Per-frame step of the scale pulse.
#include "game/effects/BlockScaleAnimation.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

void BlockScaleAnimation::SetAnimation() {
    duration = GameConstManager::PulseHalfSeconds;
    fraction = 0;
    state = 1;
    // The pulse ends at the scale read here, so call this while the piece is at its resting scale.
    baseScale = transform().localScale();
    destinationScale = engine::Vector3(1.1f, 1.1f, 1.1f);
}

void BlockScaleAnimation::Update() {
    if (fraction >= 1) {
        if (state == 1) {
            // Growth ended at the peak last frame; restarting from 0 lets this same call take the
            // first shrinking step. After the second half, the clamped step below writes the exact
            // base scale again.
            fraction = 0;
            state = 2;
        } else {
            SetEnabled(false);
        }
    }
    const float dt = scene().deltaTime();
    fraction += duration > 0 ? dt / duration : 1.0f;
    const float t = engine::Mathf::Clamp01(fraction);
    transform().SetLocalScale(state == 1 ? engine::Vector3::Lerp(baseScale, destinationScale, t)
                                         : engine::Vector3::Lerp(destinationScale, baseScale, t));
}
