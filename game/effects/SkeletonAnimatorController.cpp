// The mascot's two states: standing ("stand" looping, time scale 1) and eating ("eat", time
// scale 2), left when the runtime reports the end of an "eat" pass.
#include "game/effects/SkeletonAnimatorController.h"

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <stdexcept>

void SkeletonAnimatorController::Start() {
    engine::SkeletonAnimation* animation = gameObject().GetComponent<engine::SkeletonAnimation>();
    if (animation == nullptr) {
        throw std::logic_error("SkeletonAnimatorController on \"" + gameObject().name() +
                               "\": no SkeletonAnimation on its object");
    }
    skeletonAnimation = scene().HandleOf(*animation);
    stateData = &animation->stateData();
    stateData->SetMix("eat", "stand", 0.5f);
    stateData->SetMix("stand", "eat", 0.5f);
    // The state belongs to the skeleton component on this object, so the handler never outlives
    // the controller's object; the handle still guards against the controller alone being gone.
    const engine::Handle<SkeletonAnimatorController> self = scene().HandleOf(*this);
    animation->state().Complete += [self](engine::TrackEntry& entry) {
        if (SkeletonAnimatorController* c = self.get()) c->OnSkeletonAnimationComplete(entry);
    };
}

void SkeletonAnimatorController::Eat() {
    skeletonAnimation->SetAnimation(0, "eat", true);
    skeletonAnimation->state().timeScale = 2;
}

void SkeletonAnimatorController::OnSkeletonAnimationComplete(engine::TrackEntry& trackEntry) {
    if (trackEntry.animationName() != "eat") return;
    skeletonAnimation->SetAnimation(0, "stand", true);
    skeletonAnimation->state().timeScale = 1;
}
