// The splash: the first screen on the stack. It plays its animation once, then moves on to the
// guided first game or to the level select.
#pragma once

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Handle.h"
#include "game/screens/BaseView.h"

class LoadingWindow : public BaseView {
public:
    // The splash animation; its skeleton must have an animation named "animation".
    engine::Handle<engine::SkeletonAnimation> Animation;

    void TrackEntry_Complete(engine::TrackEntry& trackEntry);

protected:
    // Once for the object's life: the splash plays once per run.
    void Start() override;
};
