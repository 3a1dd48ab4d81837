// The finish burst's motion: while its animator plays the finish clip it grows, turns and fades.
#pragma once

#include "engine/core/Component.h"

namespace scene {

class FinishBurst : public engine::Component {
public:
    float length = 1.2f;  // seconds, the finish clip's length
    float startScale = 0.35f;
    float endScale = 1.15f;
    float turnDegrees = -75.0f;  // clockwise over the clip

protected:
    // Shown at its start size at once, before the first step.
    void OnEnable() override;
    void Update() override;

private:
    void Pose(float seconds);
};

}  // namespace scene
