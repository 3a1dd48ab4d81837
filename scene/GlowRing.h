// The decoration behind the mascot: a soft ring that turns and breathes with its material's
// "_InTime", which testcircle feeds. Our stand-in for a shader reading that property.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Scene.h"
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
    // Poses a second, on the mascot's grid: at 1080 x 1920 its rim steps about 3.5 pixels a pose
    // of its slow turn.
    static constexpr int kPosesPerSecond = 15;

    void Paint(engine::UiPainter& painter, const engine::UiRect& rect) override;

private:
    engine::Pacer pacer_{kPosesPerSecond};
    float shownTime_ = 0;  // the material's time at the pose shown
};

}  // namespace scene
