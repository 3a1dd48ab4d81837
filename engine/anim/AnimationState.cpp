// Track bookkeeping, crossfades and completion events of skeletal animations.
#include "engine/anim/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Fades still under way beyond this depth are cut: a track restarted every frame would
// otherwise keep an ever longer chain alive.
constexpr int kMaxMixDepth = 4;

// Writes the entry's keyed values at its current time into `pose`. Properties without a timeline
// are left alone, which is what lets entries and tracks be layered.
void ApplyTimelines(const TrackEntry& entry, SkeletonPose& pose) {
    const float time = entry.animationTime();
    for (const Timeline& timeline : entry.animation().timelines) {
        const std::array<float, 4> v = timeline.Sample(time);
        const auto target = static_cast<std::size_t>(timeline.target);
        // Colour timelines index the attachments' colours, the others index bones, so colour is
        // dealt with before the bone range check. A target outside its list is skipped.
        if (timeline.property == TimelineProperty::Color) {
            if (target < pose.colors.size()) pose.colors[target] = Color(v[0], v[1], v[2], v[3]);
            continue;
        }
        if (target >= pose.bones.size()) continue;
        SkeletonPose::Bone& bone = pose.bones[target];
        switch (timeline.property) {
            case TimelineProperty::Translate:
                bone.x = v[0];
                bone.y = v[1];
                break;
            case TimelineProperty::Rotate:
                bone.rotation = v[0];
                break;
            case TimelineProperty::Scale:
                bone.scaleX = v[0];
                bone.scaleY = v[1];
                break;
            // Handled above; listed to keep the switch complete.
            case TimelineProperty::Color:
                break;
        }
    }
}

// Blends in place: `to` comes in as the new pose and goes out as the mix. Both must have the same
// number of bones and colours, which PoseOf ensures by starting both from one base.
void LerpPose(const SkeletonPose& from, SkeletonPose& to, float t) {
    for (std::size_t i = 0; i < to.bones.size(); ++i) {
        const SkeletonPose::Bone& a = from.bones[i];
        SkeletonPose::Bone& b = to.bones[i];
        b.x = Mathf::Lerp(a.x, b.x, t);
        b.y = Mathf::Lerp(a.y, b.y, t);
        b.rotation = Mathf::Lerp(a.rotation, b.rotation, t);
        b.scaleX = Mathf::Lerp(a.scaleX, b.scaleX, t);
        b.scaleY = Mathf::Lerp(a.scaleY, b.scaleY, t);
    }
    for (std::size_t i = 0; i < to.colors.size(); ++i)
        to.colors[i] = Color::Lerp(from.colors[i], to.colors[i], t);
}

// The entry's pose over `base`: what it keys over the base, crossfaded from what the entry it
// replaces gives over the same base. Properties neither keys stay as the base has them.
SkeletonPose PoseOf(const TrackEntry& entry, const SkeletonPose& base) {
    SkeletonPose to = base;
    ApplyTimelines(entry, to);
    if (const TrackEntry* from = entry.mixingFrom()) {
        // The replaced entry may itself be fading, hence the recursion; SetAnimation bounds its
        // depth. With a bone at x = 10 in the old pose and 20 in the new, an alpha of 0.25 gives
        // 12.5.
        LerpPose(PoseOf(*from, base), to, entry.mixAlpha());
    }
    return to;
}

}  // namespace

// The size is read again on each pass, so a listener added during the call is called in it too.
void TrackEvent::Invoke(TrackEntry& entry) const {
    // By index, on a copy: a listener may add listeners, which can move the list.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        const Listener listener = listeners_[i];
        listener(entry);
    }
}

// The pair is ordered: a fade from a to b says nothing about b to a. Negative times become 0, and
// a second call for a pair replaces the first.
void AnimationStateData::SetMix(const std::string& from, const std::string& to, float seconds) {
    mixes_[{from, to}] = std::max(0.0f, seconds);
}

float AnimationStateData::GetMix(const std::string& from, const std::string& to) const {
    // A pair set to 0 is found and means no fade; only a pair never set falls back to defaultMix.
    auto it = mixes_.find({from, to});
    return it == mixes_.end() ? defaultMix : it->second;
}

TrackEntry::TrackEntry(int track, const AnimationData* animation, bool loop_)
    : loop(loop_), track_(track), animation_(animation) {}

float TrackEntry::animationTime() const {
    const double duration = animation_->duration;
    // Also keeps fmod from dividing by zero. For a duration of 1 and a track time of 2.5, a loop
    // gives 0.5 and a single play holds its end at 1.
    if (duration <= 0) return 0;
    if (loop) return static_cast<float>(std::fmod(trackTime_, duration));
    return static_cast<float>(std::min(trackTime_, duration));
}

float TrackEntry::mixAlpha() const {
    // With nothing to fade from, the entry shows in full; the test also guards the division. A mix
    // time of 0.05 in a fade of 0.2 gives 0.25.
    if (mixingFrom_ == nullptr || mixDuration <= 0) return 1;
    return static_cast<float>(std::min(1.0, mixTime_ / mixDuration));
}

// Bones and colours keep the skeleton's own order, as timelines address them by index.
SkeletonPose SkeletonPose::Setup(const SkeletonData& data) {
    SkeletonPose pose;
    pose.bones.reserve(data.bones.size());
    for (const BoneData& b : data.bones)
        pose.bones.push_back({b.position.x, b.position.y, b.rotation, b.scale.x, b.scale.y});
    pose.colors.reserve(data.attachments.size());
    for (const AttachmentData& a : data.attachments)
        pose.colors.push_back(a.color);
    return pose;
}

AnimationState::AnimationState(const SkeletonData* data) : skeleton_(data) {
    if (skeleton_ == nullptr) return;
    mixes_.defaultMix = skeleton_->defaultMix;
    for (const auto& [pair, seconds] : skeleton_->mixes)
        mixes_.SetMix(pair.first, pair.second, seconds);
}

// Always returns a usable entry, even for an unknown name. Once replaced or cleared it lives on
// until its fade is over and a later Update frees it, so callers should not keep the reference
// beyond that.
TrackEntry& AnimationState::SetAnimation(int track, const std::string& animation, bool loop) {
    const AnimationData* found = skeleton_ ? skeleton_->FindAnimation(animation) : nullptr;
    std::unique_ptr<TrackEntry> entry(new TrackEntry(track, found, loop));
    if (found == nullptr) {
        if (skeleton_ == nullptr || !skeleton_->standIn)
            PlatformLog(LogSeverity::Error, "SkeletonAnimation: skeleton \"" +
                                                (skeleton_ ? skeleton_->name : "") +
                                                "\" has no animation \"" + animation + "\"");
        // An empty animation of zero length under the name asked for, owned by the entry. It
        // leaves the pose as it was and completes at the next Update that advances it, so code
        // waiting for the completion still goes on.
        entry->standIn_ = std::make_unique<AnimationData>(AnimationData{animation, 0, {}});
        entry->animation_ = entry->standIn_.get();
    }
    Track& t = tracks_[track];
    if (t.current != nullptr) {
        // Looked up before the old entry is moved away, since its name is half of the key.
        entry->mixDuration = mixes_.GetMix(t.current->animationName(), animation);
        if (entry->mixDuration > 0) {
            // The new entry takes ownership of the old one, along with any fade that one was still
            // in.
            entry->mixingFrom_ = std::move(t.current);
            TrackEntry* deep = entry.get();
            for (int depth = 1; deep->mixingFrom_ != nullptr; ++depth) {
                // At most four entries remain, the new one and three fading out. The fifth is
                // retired together with whatever it owns.
                if (depth >= kMaxMixDepth) {
                    Retire(std::move(deep->mixingFrom_));
                    break;
                }
                deep = deep->mixingFrom_.get();
            }
        } else {
            // Retired rather than destroyed, because this may be running inside one of that
            // entry's own listeners.
            Retire(std::move(t.current));
        }
    }
    t.current = std::move(entry);
    return *t.current;
}

// Drops the track at once, with no fade and no completion event.
void AnimationState::ClearTrack(int track) {
    auto it = tracks_.find(track);
    if (it == tracks_.end()) return;
    Retire(std::move(it->second.current));
    tracks_.erase(it);
}

void AnimationState::ClearTracks() {
    // Starts again from the beginning each time, as ClearTrack erases the element an iterator
    // would stand on.
    while (!tracks_.empty())
        ClearTrack(tracks_.begin()->first);
}

// The pointer is borrowed, and null when the track has nothing set.
TrackEntry* AnimationState::GetCurrent(int track) const {
    auto it = tracks_.find(track);
    return it == tracks_.end() ? nullptr : it->second.current.get();
}

void AnimationState::Retire(std::unique_ptr<TrackEntry> entry) {
    if (entry != nullptr) retired_.push_back(std::move(entry));
}

void AnimationState::Update(float deltaSeconds) {
    // Entries retired since the last update are freed here, when its listeners have finished with
    // them.
    retired_.clear();
    // Negative steps and scales count as 0, so track time never runs backwards.
    const double scaled =
        static_cast<double>(std::max(0.0f, deltaSeconds)) * std::max(0.0f, timeScale);
    // Gathered first and reported after the loop, since a listener that changes tracks_ would
    // upset the iteration.
    std::vector<TrackEntry*> completed;
    for (auto& [index, track] : tracks_) {
        TrackEntry* entry = track.current.get();
        if (entry == nullptr) continue;
        const double delta = scaled * std::max(0.0f, entry->timeScale);
        const double before = entry->trackTime_;
        entry->trackTime_ += delta;
        const double duration = entry->animation_->duration;
        bool done = false;
        if (entry->loop && duration > 0) {
            // Done when the step crosses the end of a round: with a duration of 2, going from 1.9
            // to 2.1 takes the floor from 0 to 1. A step over several rounds still reports once.
            done = std::floor(entry->trackTime_ / duration) > std::floor(before / duration);
        } else {
            // A single play, or an animation of no length, completes only once, although its time
            // stays past the end.
            done = !entry->completedOnce_ && entry->trackTime_ >= duration;
        }
        if (done) {
            entry->completedOnce_ = true;
            completed.push_back(entry);
        }
        // The entries being faded out keep playing (without completions) until their fade ends.
        TrackEntry* e = entry;
        // A fade runs on the clock of the entry fading in, so slowing that entry slows its fade as
        // well.
        double eDelta = delta;
        while (e != nullptr) {
            e->mixTime_ += eDelta;
            TrackEntry* from = e->mixingFrom_.get();
            if (from == nullptr) break;
            if (e->mixTime_ >= e->mixDuration) {
                // The old entry has no weight left at this point. Any older fades go with it, as
                // it owns them.
                Retire(std::move(e->mixingFrom_));
                break;
            }
            // The older entry moves at its own time scale, and this step also drives the fade it
            // may be in on the next pass.
            eDelta = scaled * std::max(0.0f, from->timeScale);
            from->trackTime_ += eDelta;
            e = from;
        }
    }
    // Listeners come last: they may set animations, clear tracks or add listeners. Every entry
    // reported here stays alive until the next update (retired ones wait in retired_).
    for (TrackEntry* entry : completed) {
        // The entry's own listeners hear of it before those of the whole state.
        entry->Complete.Invoke(*entry);
        Complete.Invoke(*entry);
    }
}

void AnimationState::Apply(SkeletonPose& pose) const {
    if (skeleton_ == nullptr) {
        pose = SkeletonPose{};
        return;
    }
    // Starts from the setup pose each time, so nothing is left over from the last frame or from a
    // cleared track.
    pose = SkeletonPose::Setup(*skeleton_);
    for (const auto& [index, track] : tracks_) {
        // Each track is laid over the result so far and overrides only what it keys; its fade
        // blends over that same base.
        if (track.current != nullptr) pose = PoseOf(*track.current, pose);
    }
}

// Tells whether time still has something to play: a loop, a fade, or a single play short of its
// end. Entries with a time scale of 0 are passed over.
bool AnimationState::Moving() const {
    if (timeScale == 0) return false;
    for (const auto& [index, track] : tracks_) {
        const TrackEntry* e = track.current.get();
        if (e == nullptr || e->timeScale == 0) continue;
        if (e->loop || e->mixingFrom_ != nullptr ||
            e->trackTime_ < static_cast<double>(e->animation_->duration))
            return true;
    }
    return false;
}

}  // namespace engine
