// FinishBurst: scale, angle and opacity as functions of the finish clip's time.
#include "scene/FinishBurst.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

namespace scene {

void FinishBurst::OnEnable() {
    Pose(0);
}

void FinishBurst::Update() {
    const auto* animator = gameObject().GetComponent<engine::Animator>();
    Pose(animator != nullptr && animator->enabled() ? animator->stateTime(0) : 0.0f);
}

void FinishBurst::Pose(float t) {
    const float u = std::clamp(t / length, 0.0f, 1.0f);
    // Eases out: a quick pop that settles.
    const float grow = 1 - (1 - u) * (1 - u);
    const float scale = startScale + (endScale - startScale) * grow;
    transform().SetLocalScale({scale, scale, 1});
    transform().SetLocalEulerZ(turnDegrees * grow);
    // Fades in over the first tenth and out over the last 40 %.
    float alpha = 1;
    if (u < 0.1f) alpha = u / 0.1f;
    if (u > 0.6f) alpha = std::max(0.0f, 1 - (u - 0.6f) / 0.4f);
    if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>()) sprite->color.a = alpha;
}

}  // namespace scene
