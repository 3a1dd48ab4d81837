// A skeletal-animation character: its bones as child objects, sprites on them, and the
// animation state that poses them once per frame from the scene's game clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"

namespace engine {

class GameObject;
class SpriteRenderer;

class SkeletonAnimation : public Component {
public:
    SkeletonAnimation();
    ~SkeletonAnimation() override;

    // Added to every attachment's own order; set it before SetSkeletonData.
    int sortingOrder = 0;

    // Builds a child object per bone (named after it, in the bones' tree) and one per
    // attachment under its bone, with a SpriteRenderer, in the setup pose; replaces any earlier
    // skeleton and empties every track. `data` must outlive the component; nullptr leaves no
    // skeleton.
    void SetSkeletonData(const SkeletonData* data);
    const SkeletonData* skeletonData() const { return data_; }

    // The animation state: time scale, the mix table, completion listeners.
    AnimationState& state() { return *state_; }
    AnimationStateData& stateData() { return state_->data(); }

    // Replaces the track's animation, from its start (see AnimationState::SetAnimation).
    TrackEntry& SetAnimation(int track, const std::string& name, bool loop);
    // Empties a track.
    void ClearTrack(int track) { state_->ClearTrack(track); }
    // The track's animation; empty when the track is empty. Valid until the track changes.
    const std::string& currentAnimation(int track = 0) const;
    // Whether the track's animation loops; false for an empty track.
    bool loop(int track = 0) const;

    // The bone's object; nullptr when the skeleton has no such bone. Valid for the current call.
    GameObject* FindBone(const std::string& name) const;
    // Poses the bones and tints the attachments from the tracks now (each frame does it).
    void ApplyPose();
    // Poses a second of game time; 0 (the default): every frame. A slow idle looks the same at
    // a fraction of the frame rate and lets the frames between sleep: the tracks still advance
    // (events and completions come on time), the pose is shown on a grid of this rate, and a new
    // animation shows at once. Its sprites are marked paced (Renderer::paced).
    void SetPosesPerSecond(int perSecond);

protected:
    void Update() override;

private:
    const SkeletonData* data_ = nullptr;
    std::unique_ptr<AnimationState> state_;
    std::vector<Handle<GameObject>> bones_;
    std::vector<Handle<SpriteRenderer>> attachments_;
    SkeletonPose pose_;
    int posesPerSecond_ = 0;
    bool wasMoving_ = false;
    Pacer pacer_;
};

}  // namespace engine
