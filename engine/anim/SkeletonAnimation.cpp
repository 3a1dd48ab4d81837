// Skeletal-animation track bookkeeping.
#include "engine/anim/SkeletonAnimation.h"

namespace engine {

void SkeletonAnimation::SetAnimation(int track, std::string name, bool loop) {
    tracks_[track] = Track{std::move(name), loop};
}

const std::string& SkeletonAnimation::currentAnimation(int track) const {
    static const std::string none;
    auto it = tracks_.find(track);
    return it == tracks_.end() ? none : it->second.name;
}

bool SkeletonAnimation::loop(int track) const {
    auto it = tracks_.find(track);
    return it != tracks_.end() && it->second.loop;
}

}  // namespace engine
