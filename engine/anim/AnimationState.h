// Plays a skeleton's animations on numbered tracks, crossfading and reporting completions.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/SkeletonData.h"

namespace engine {

class TrackEntry;

// A list of listeners. Listeners may add listeners or change the animation state while called.
class TrackEvent {
public:
    using Listener = std::function<void(TrackEntry&)>;
    TrackEvent& operator+=(Listener listener) {
        listeners_.push_back(std::move(listener));
        return *this;
    }
    void Invoke(TrackEntry& entry) const;
    bool empty() const { return listeners_.empty(); }

private:
    std::vector<Listener> listeners_;
};

// The mix table: how long the change from one animation to another crossfades.
class AnimationStateData {
public:
    float defaultMix = 0;
    void SetMix(const std::string& from, const std::string& to, float seconds);
    float GetMix(const std::string& from, const std::string& to) const;

private:
    std::map<std::pair<std::string, std::string>, float> mixes_;
};

// One animation playing on a track. Valid until it has left its track: replaced and mixed out,
// or cleared (it is freed at the start of the next update after that, never during a listener).
class TrackEntry {
public:
    TrackEntry(const TrackEntry&) = delete;
    TrackEntry& operator=(const TrackEntry&) = delete;

    bool loop = false;
    float timeScale = 1;  // multiplies the state's time scale for this entry
    // Seconds the crossfade from the previous animation takes; set from the mix table, may be
    // changed right after SetAnimation.
    float mixDuration = 0;
    // Called at the end of every pass of a looping animation and once at the end of one that
    // does not loop (an update covering several passes reports one).
    TrackEvent Complete;

    const AnimationData& animation() const { return *animation_; }
    const std::string& animationName() const { return animation_->name; }
    int trackIndex() const { return track_; }
    // Seconds played since the entry started, scaled.
    double trackTime() const { return trackTime_; }
    // Where in the animation the entry is: wraps for a loop, holds at the end otherwise.
    float animationTime() const;
    // The weight of this entry over the one it mixes from: 0 at its start, 1 once mixed in.
    float mixAlpha() const;
    // The entry being faded out under this one; nullptr once the mix is over.
    const TrackEntry* mixingFrom() const { return mixingFrom_.get(); }

private:
    friend class AnimationState;
    TrackEntry(int track, const AnimationData* animation, bool loop);

    int track_;
    const AnimationData* animation_;
    std::unique_ptr<AnimationData> standIn_;  // an unknown name's empty animation
    double trackTime_ = 0;
    double mixTime_ = 0;
    bool completedOnce_ = false;
    std::unique_ptr<TrackEntry> mixingFrom_;
};

// The pose of every bone (relative to its parent) and every attachment's tint.
struct SkeletonPose {
    struct Bone {
        float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
        bool operator==(const Bone&) const = default;
    };
    std::vector<Bone> bones;
    std::vector<Color> colors;

    static SkeletonPose Setup(const SkeletonData& data);
};

class AnimationState {
public:
    // `data` must outlive the state; nullptr gives a state that knows no animation.
    explicit AnimationState(const SkeletonData* data = nullptr);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    float timeScale = 1;  // multiplies every track's time
    // Called after the entry's own Complete, for every track.
    TrackEvent Complete;

    AnimationStateData& data() { return mixes_; }
    const SkeletonData* skeletonData() const { return skeleton_; }

    // Replaces the track's animation, from its start, crossfading from the one it replaces over
    // the mix table's duration. An unknown name logs an error naming the skeleton and the
    // animation (not for a stand-in skeleton: that was reported when it was made) and plays an
    // empty animation of that name (the setup pose), which completes at the next update, so
    // whoever waits on it is not left waiting. Valid as TrackEntry says.
    TrackEntry& SetAnimation(int track, const std::string& animation, bool loop);
    // Stops the track at once; its bones return to the setup pose (or the lower tracks').
    void ClearTrack(int track);
    void ClearTracks();
    // The track's current entry; nullptr for an empty track. Valid as TrackEntry says.
    TrackEntry* GetCurrent(int track) const;

    // Advances every track by `deltaSeconds` of game time, ends finished mixes and then calls
    // the completion listeners of this update.
    void Update(float deltaSeconds);
    // The pose the tracks give now: the setup pose, then each track in ascending order over it.
    void Apply(SkeletonPose& pose) const;
    // Whether the pose still changes with time: a track loops, mixes or has not reached its end.
    bool Moving() const;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
    };
    void Retire(std::unique_ptr<TrackEntry> entry);

    const SkeletonData* skeleton_;
    AnimationStateData mixes_;
    std::map<int, Track> tracks_;
    // Entries that left their track; kept until the next update so a listener's entry outlives
    // the listener's call.
    std::vector<std::unique_ptr<TrackEntry>> retired_;
};

}  // namespace engine
