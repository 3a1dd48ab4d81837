// A skeleton as its file describes it: bones, sprite attachments, keyframed animations, mixes.
#pragma once

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Easing.h"
#include "engine/core/Math.h"
#include "engine/platform/AssetSource.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

namespace engine {

// A skeleton file that cannot be used; the message names the file and what is wrong.
class SkeletonDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bone's setup pose, relative to its parent bone (or to the skeleton's object for a root).
struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for a root
    Vector2 position;
    float rotation = 0;  // degrees, counter-clockwise
    Vector2 scale{1, 1};
};

// A sprite drawn on a bone, placed relative to it.
struct AttachmentData {
    std::string name;
    int bone = 0;
    Sprite sprite;
    Vector2 position;
    float rotation = 0;
    Color color = Color::white();  // setup tint; colour timelines animate it
    int order = 0;                 // added to the skeleton's sorting order
};

// How a key eases toward the next one (Stepped holds until the next key).
using Curve = Ease;

struct Keyframe {
    float time = 0;
    std::array<float, 4> value{};  // translate x y, rotate angle, scale x y, colour r g b a
    Curve curve = Curve::Linear;
};

enum class TimelineProperty { Translate, Rotate, Scale, Color };

struct Timeline {
    TimelineProperty property = TimelineProperty::Translate;
    int target = 0;              // a bone, or an attachment for Color
    std::vector<Keyframe> keys;  // at least one, times ascending

    // The value at `time`: the first key's before it, the last key's after it.
    std::array<float, 4> Sample(float time) const;
};

struct AnimationData {
    std::string name;
    float duration = 0;  // seconds
    std::vector<Timeline> timelines;
};

struct SkeletonData {
    std::string name;
    std::vector<BoneData> bones;  // parents before children
    std::vector<AttachmentData> attachments;
    std::vector<AnimationData> animations;
    // Crossfade seconds from one animation to another; pairs not listed use defaultMix.
    std::map<std::pair<std::string, std::string>, float> mixes;
    float defaultMix = 0;
    // A stand-in for a skeleton that could not be had, already reported when it was made: asking
    // it for an animation is not reported again.
    bool standIn = false;

    // nullptr when there is none of that name. Valid while the data lives.
    const AnimationData* FindAnimation(const std::string& animation) const;
    int FindBone(const std::string& bone) const;  // -1 when absent
    int FindAttachment(const std::string& attachment) const;

    // One root bone carrying one sprite and no animations: stands in for a missing file (the
    // caller reports the file).
    static SkeletonData SingleSprite(std::string name, Sprite sprite);
};

// Reads the skeleton entry `entry` of `assets`; throws SkeletonDataError naming the file (or
// the archive and entry), the member and the fault (missing, not JSON, a missing or mistyped
// member, an unknown member, an unknown bone, keys out of order or past the animation's end, an
// unsafe sprite name).
SkeletonData ReadSkeletonData(const AssetSource& assets, const std::string& entry);
// The same checks on text already read; `path` only names it in errors.
SkeletonData ParseSkeletonData(const std::string& text, const std::string& path);

}  // namespace engine
