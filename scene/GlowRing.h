// The decoration behind the mascot: a soft ring that turns and breathes with its material's
// "_InTime", which testcircle feeds. Our stand-in for a shader reading that property.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace scene {

class GlowRing : public engine::Graphic {
public:
    engine::Handle<engine::Material> material;
    engine::Sprite sprite;
    float degreesPerSecond = 20;  // clockwise
    float breathSeconds = 3;      // one swell of size and glow

    void Paint(engine::UiPainter& painter, const engine::UiRect& rect) override;
};

}  // namespace scene
