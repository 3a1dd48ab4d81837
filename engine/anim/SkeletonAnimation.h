// A skeletal-animation character: one named animation per track, looping or once.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class SkeletonAnimation : public Component {
public:
    float timeScale = 1;

    // Replaces the track's animation, from its start.
    void SetAnimation(int track, std::string name, bool loop);
    // Empties a track.
    void ClearTrack(int track) { tracks_.erase(track); }
    // The track's animation; empty when the track is empty. Valid until the track changes.
    const std::string& currentAnimation(int track = 0) const;
    // Whether the track's animation loops; false for an empty track.
    bool loop(int track = 0) const;

private:
    struct Track {
        std::string name;
        bool loop = false;
    };
    std::map<int, Track> tracks_;
};

}  // namespace engine
