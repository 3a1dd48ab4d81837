// A short pulse of a piece's scale: up to a fixed peak, then back to where it started.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/puzzle/GameConstManager.h"

class BlockScaleAnimation : public engine::Component {
public:
    float duration = GameConstManager::PulseHalfSeconds;  // seconds per half
    float fraction = 0;                                   // progress of the current half
    engine::Vector3 baseScale = engine::Vector3::zero();
    engine::Vector3 destinationScale = engine::Vector3::zero();
    std::int32_t state = 1;  // 1: growing, 2: shrinking

    // The peak is an absolute scale, not a factor of the base. The caller enables the
    // component first.
    void SetAnimation();

protected:
    void Update() override;
};
