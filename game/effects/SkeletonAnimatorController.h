// The mascot's animation: "stand" at rest, "eat" once at double speed when asked, then back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class AnimationStateData;
class SkeletonAnimation;
class TrackEntry;
}  // namespace engine

class SkeletonAnimatorController : public engine::Component {
public:
    engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
    // The skeleton's mix table; lives as long as the skeleton component's animation state.
    engine::AnimationStateData* stateData = nullptr;

    // Starts "eat" on track 0, looping, with the whole state at double speed; the first
    // completed pass brings "stand" back.
    void Eat();
    void OnSkeletonAnimationComplete(engine::TrackEntry& trackEntry);

protected:
    void Start() override;
};
