// Skeletal-animation characters: building the bone objects and posing them every frame.
#include "engine/anim/SkeletonAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

// Starts with a state that knows no skeleton, so state_ is never null and the track methods and
// Update work before SetSkeletonData is called.
SkeletonAnimation::SkeletonAnimation() : state_(std::make_unique<AnimationState>()) {}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::SetSkeletonData(const SkeletonData* data) {
    // Only bones still directly under this object are destroyed here; deeper ones hang below them.
    // A bone that is already gone gives nullptr, and a top bone moved under another parent is left
    // alone.
    for (const Handle<GameObject>& bone : bones_) {
        if (GameObject* o = bone.get(); o != nullptr && o->transform().parent() == &transform())
            scene().DestroyImmediate(*o);
    }
    bones_.clear();
    attachments_.clear();
    data_ = data;
    // A new state drops the tracks together with the listeners, time scale and mix times set on
    // the old one, so callers set those after this call; references to the old state or its
    // entries end here.
    state_ = std::make_unique<AnimationState>(data);
    if (data_ == nullptr) return;
    // One pass is enough because a parent has a lower index than its children, so its object is
    // already in bones_. A negative parent puts the bone directly under this object.
    for (const BoneData& b : data_->bones) {
        Transform* parent = b.parent < 0
                                ? &transform()
                                : &bones_.at(static_cast<std::size_t>(b.parent))->transform();
        GameObject& bone = scene().CreateGameObject(b.name, parent);
        bones_.push_back(bone.handle());
    }
    for (const AttachmentData& a : data_->attachments) {
        Transform& bone = bones_.at(static_cast<std::size_t>(a.bone))->transform();
        GameObject& o = scene().CreateGameObject(a.name, &bone);
        o.transform().SetLocalPosition(a.position);
        o.transform().SetLocalEulerZ(a.rotation);
        SpriteRenderer& r = o.AddComponent<SpriteRenderer>([&](SpriteRenderer& sr) {
            sr.sprite = a.sprite;
            sr.color = a.color;
            sr.sortingOrder = sortingOrder + a.order;
            sr.paced = posesPerSecond_ > 0;
        });
        attachments_.push_back(scene().HandleOf(r));
    }
    // The bones were created without a position; with every track empty this puts them in the
    // setup pose.
    ApplyPose();
}

TrackEntry& SkeletonAnimation::SetAnimation(int track, const std::string& name, bool loop) {
    pacer_.Restart();
    return state_->SetAnimation(track, name, loop);
}

const std::string& SkeletonAnimation::currentAnimation(int track) const {
    // Static, so that an empty track can return a reference that outlives the call.
    static const std::string none;
    const TrackEntry* entry = state_->GetCurrent(track);
    return entry == nullptr ? none : entry->animationName();
}

bool SkeletonAnimation::loop(int track) const {
    const TrackEntry* entry = state_->GetCurrent(track);
    return entry != nullptr && entry->loop;
}

GameObject* SkeletonAnimation::FindBone(const std::string& name) const {
    if (data_ == nullptr) return nullptr;
    const int i = data_->FindBone(name);
    return i < 0 ? nullptr : bones_.at(static_cast<std::size_t>(i)).get();
}

void SkeletonAnimation::ApplyPose() {
    state_->Apply(pose_);
    // Object, skeleton bone and pose entry share one index, so a destroyed bone is skipped and
    // keeps its place in bones_.
    for (std::size_t i = 0; i < bones_.size() && i < pose_.bones.size(); ++i) {
        GameObject* o = bones_[i].get();
        if (o == nullptr) continue;
        const SkeletonPose::Bone& b = pose_.bones[i];
        Transform& t = o->transform();
        t.SetLocalPosition({b.x, b.y, 0});
        t.SetLocalEulerZ(b.rotation);
        t.SetLocalScale({b.scaleX, b.scaleY, 1});
    }
    for (std::size_t i = 0; i < attachments_.size() && i < pose_.colors.size(); ++i) {
        if (SpriteRenderer* r = attachments_[i].get()) r->color = pose_.colors[i];
    }
}

void SkeletonAnimation::SetPosesPerSecond(int perSecond) {
    posesPerSecond_ = perSecond;
    pacer_.SetRate(perSecond);
    pacer_.Restart();
    for (const Handle<SpriteRenderer>& a : attachments_) {
        if (SpriteRenderer* r = a.get()) r->paced = perSecond > 0;
    }
}

void SkeletonAnimation::Update() {
    state_->Update(scene().deltaTime());
    // At rest (a finished animation holding its last pose) it asks for no frames; the frame it
    // comes to rest on shows that pose.
    const bool moving = state_->Moving();
    // Due stands first so that it is called every frame. The second test catches an end between
    // two grid points: at 10 poses a second, an animation ending at 0.95 s still gets its last
    // pose.
    if (pacer_.Due(scene(), moving) || (wasMoving_ && !moving)) ApplyPose();
    wasMoving_ = moving;
}

}  // namespace engine
