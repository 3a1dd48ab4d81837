// Per-frame step of the sprite fade.
#include "game/effects/BlockFadeAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"

void BlockFadeAnimation::SetAnimation(float d, engine::Color c) {
    auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>();
    if (d == 0) {
        if (sprite != nullptr) sprite->color = c;
        SetEnabled(false);
        return;
    }
    duration = d;
    fraction = 0;
    // Starting from the colour on screen avoids a jump when a new fade replaces one halfway.
    currentColor = sprite != nullptr ? sprite->color : engine::Color::white();
    color = c;
}

void BlockFadeAnimation::Update() {
    // Stops one frame after the target was reached: with a duration of 0.5 and frames of 0.25,
    // fraction goes 0.5, 1, and the third call disables the component while writing the target
    // once more.
    if (fraction >= 1) SetEnabled(false);
    const float dt = scene().deltaTime();
    fraction += duration > 0 ? dt / duration : 1.0f;
    if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>()) {
        sprite->color = engine::Color::Lerp(currentColor, color, engine::Mathf::Clamp01(fraction));
    }
}
