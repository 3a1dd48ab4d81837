// The finish effect: when its animation ends, the level group's board character plays "end".
#pragma once

#include "engine/core/Component.h"

class FinishEff : public engine::Component {
public:
    // Bound to the end of the finish animation (the animator's clip-end event).
    void OnFinish();

protected:
    void Awake() override;
};
