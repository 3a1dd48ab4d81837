// WinPresentation: opacity and scale of the glow and the ribbon as functions of the clip's time.
#include "scene/WinPresentation.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Easing.h"
#include "engine/ui/Graphic.h"

namespace scene {
namespace {

void Set(engine::GameObject& o, float scale, float alpha) {
    o.SetActive(true);
    o.transform().SetLocalScale({scale, scale, 1});
    for (engine::Graphic* g : o.GetComponentsInChildren<engine::Graphic>(true))
        g->color.a = alpha;
}

}  // namespace

void WinPresentation::Update() {
    const auto* animator = gameObject().GetComponent<engine::Animator>();
    if (animator == nullptr || !animator->enabled()) {
        posedAt_ = -1;
        return;
    }
    const float t = std::min(animator->stateTime(0), kLength);
    // A still won screen is not posed again, so it costs no redraw.
    if (t == posedAt_) return;
    posedAt_ = t;
    Pose(t);
}

void WinPresentation::Pose(float t) {
    if (engine::GameObject* g = glow.get()) {
        const float u = std::clamp(t / 0.5f, 0.0f, 1.0f);
        Set(*g, 0.6f + 0.4f * engine::EaseValue(engine::Ease::EaseOut, u), u);
    }
    if (engine::GameObject* r = ribbon.get()) {
        const float u = std::clamp((t - 0.15f) / (kLength - 0.15f), 0.0f, 1.0f);
        Set(*r, engine::EaseValue(engine::Ease::BackOut, u), std::min(1.0f, u * 3));
    }
}

}  // namespace scene
