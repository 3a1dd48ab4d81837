// The game screen's win presentation: while the screen's animator plays "Win", the glow (eff1)
// fades and swells in and the "well done" ribbon (eff2) pops in over the emptied tray.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace scene {

class WinPresentation : public engine::Component {
public:
    static constexpr float kLength = 0.7f;  // seconds, the "Win" clip's length

    engine::Handle<engine::GameObject> glow;
    engine::Handle<engine::GameObject> ribbon;

protected:
    void Update() override;

private:
    // The pose at `seconds` into the clip; the last pose holds once the clip has ended.
    void Pose(float seconds);
    float posedAt_ = -1;
};

}  // namespace scene
