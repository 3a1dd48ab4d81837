// Blends the colour of the sprite on its own object towards a target colour.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color.h"

class BlockFadeAnimation : public engine::Component {
public:
    float duration = 0;  // seconds
    float fraction = 0;  // done at 1
    engine::Color currentColor;
    engine::Color color;

    // d = 0 sets the colour now and disables the component; otherwise the fade starts from
    // the colour shown. The caller enables the component first.
    void SetAnimation(float d, engine::Color c);

protected:
    void Update() override;
};
