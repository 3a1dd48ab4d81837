// Skeleton files: every member checked, errors naming the file and the member; key sampling.
#include "engine/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;

// Reads one JSON object at a place in the file; every failure names the file and that place.
class Reader {
public:
    // Keeps references to the path and the node, so both must outlive the reader; only the place
    // is copied. Since a node that is not an object is refused here, the other methods can look up
    // members without checking that again.
    Reader(const std::string& path, const json& node, std::string where)
        : path_(path), node_(node), where_(std::move(where)) {
        if (!node_.is_object()) Fail("is not an object");
    }

    // Builds messages such as `hero.json: bones[2]: lacks "name"`; at the top level the place is
    // empty and its part is left out. It always throws, so code after a failed check can rely on
    // what was checked.
    [[noreturn]] void Fail(const std::string& what) const {
        throw SkeletonDataError(path_ + ": " + (where_.empty() ? "" : where_ + ": ") + what);
    }

    // Refuses members other than `known`: a misspelt member would otherwise be ignored.
    void Only(std::initializer_list<const char*> known) const {
        for (auto it = node_.begin(); it != node_.end(); ++it) {
            if (std::none_of(known.begin(), known.end(),
                             [&](const char* k) { return it.key() == k; })) {
                Fail("unknown member \"" + it.key() + "\"");
            }
        }
    }
    bool Has(const char* key) const { return node_.contains(key); }
    const json& Get(const char* key) const {
        if (!node_.contains(key)) Fail(std::string("lacks \"") + key + "\"");
        return node_.at(key);
    }
    std::string String(const char* key) const {
        const json& v = Get(key);
        if (!v.is_string() || v.get<std::string>().empty())
            Fail(std::string("\"") + key + "\" is not a non-empty text");
        return v.get<std::string>();
    }
    // Checks the range as a double, before narrowing to float, so the result is finite and within
    // a million either way.
    float Number(const char* key) const {
        const json& v = Get(key);
        if (!v.is_number()) Fail(std::string("\"") + key + "\" is not a number");
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::abs(d) > 1e6)
            Fail(std::string("\"") + key + "\" is out of range");
        return static_cast<float>(d);
    }
    float Number(const char* key, float fallback) const {
        return Has(key) ? Number(key) : fallback;
    }
    // The fallback is returned without a range check, so it may lie outside lo..hi. A number
    // written as 2.0 is refused, because the JSON library keeps it as a floating-point value.
    int Int(const char* key, int fallback, int lo, int hi) const {
        if (!Has(key)) return fallback;
        const json& v = Get(key);
        if (!v.is_number_integer()) Fail(std::string("\"") + key + "\" is not a whole number");
        const auto i = v.get<long long>();
        if (i < lo || i > hi)
            Fail(std::string("\"") + key + "\" is " + std::to_string(i) + ", not in " +
                 std::to_string(lo) + ".." + std::to_string(hi));
        return static_cast<int>(i);
    }
    // An absent member gives the fallback, but one that is present and unreadable is an error and
    // never falls back.
    Color Colour(const char* key, Color fallback) const {
        if (!Has(key)) return fallback;
        const std::string text = String(key);
        auto c = Color::TryParseHtmlString(text);
        if (!c) Fail(std::string("\"") + key + "\" is \"" + text + "\", not an HTML colour");
        return *c;
    }
    const json& Array(const char* key, bool required = true) const {
        // Static because the method returns a reference: an absent optional array needs an empty
        // one that outlives the call.
        static const json empty = json::array();
        if (!required && !Has(key)) return empty;
        const json& v = Get(key);
        if (!v.is_array()) Fail(std::string("\"") + key + "\" is not an array");
        return v;
    }
    Reader Child(const json& node, const std::string& where) const {
        return Reader(path_, node, where);
    }
    const std::string& where() const { return where_; }

private:
    const std::string& path_;
    const json& node_;
    std::string where_;
};

// Used in messages in place of std::to_string, which would print 0.5 as 0.500000.
std::string Num(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Extends a place by one list index: an empty base with "bones" and 1 gives bones[1], and
// "animations[0]" with "timelines" and 2 gives animations[0].timelines[2].
std::string At(const std::string& base, const char* list, std::size_t i) {
    return (base.empty() ? "" : base + ".") + list + "[" + std::to_string(i) + "]";
}

// Accepts relative names with forward slashes and checks them part by part: "ui/hero" passes,
// while "ui/../hero" and "ui//hero" fail at their second part.
bool SafeSpriteName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// The curve belongs to the segment that starts at its key, so the one on a timeline's last key is
// read and checked but has no effect in Sample.
Curve ReadCurve(const Reader& r) {
    if (!r.Has("curve")) return Curve::Linear;
    const std::string c = r.String("curve");
    static const std::pair<const char*, Curve> kNames[] = {
        {"linear", Curve::Linear},   {"stepped", Curve::Stepped},     {"easeIn", Curve::EaseIn},
        {"easeOut", Curve::EaseOut}, {"easeInOut", Curve::EaseInOut}, {"backOut", Curve::BackOut}};
    for (const auto& [name, curve] : kNames)
        if (c == name) return curve;
    r.Fail("\"curve\" is \"" + c +
           "\", not one of linear, stepped, easeIn, easeOut, easeInOut, backOut");
}

// Resolves the target name to an index in `d`, so the bones and attachments must already be
// complete there. The property is read first because it decides which kind of target is allowed
// and which members a key may have.
Timeline ReadTimeline(const Reader& r, const SkeletonData& d, float duration) {
    Timeline t;
    r.Only({"bone", "attachment", "property", "keys"});
    const std::string property = r.String("property");
    if (property == "translate") {
        t.property = TimelineProperty::Translate;
    } else if (property == "rotate") {
        t.property = TimelineProperty::Rotate;
    } else if (property == "scale") {
        t.property = TimelineProperty::Scale;
    } else if (property == "color") {
        t.property = TimelineProperty::Color;
    } else {
        r.Fail("\"property\" is \"" + property + "\", not translate, rotate, scale or color");
    }
    if (t.property == TimelineProperty::Color) {
        if (r.Has("bone")) r.Fail("a color timeline names an \"attachment\", not a \"bone\"");
        const std::string name = r.String("attachment");
        t.target = d.FindAttachment(name);
        if (t.target < 0) r.Fail("no attachment \"" + name + "\"");
    } else {
        if (r.Has("attachment")) r.Fail("a " + property + " timeline names a \"bone\"");
        const std::string name = r.String("bone");
        t.target = d.FindBone(name);
        if (t.target < 0) r.Fail("no bone \"" + name + "\"");
    }
    const json& keys = r.Array("keys");
    if (keys.empty()) r.Fail("\"keys\" is empty");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Reader k = r.Child(keys[i], At(r.where(), "keys", i));
        Keyframe key;
        key.time = k.Number("time");
        // The small tolerance lets a key meant for the very end pass when its time comes out a
        // rounding step above the duration.
        if (key.time < 0 || key.time > duration + 1e-6f)
            k.Fail("\"time\" " + Num(key.time) + " is outside the animation (0.." + Num(duration) +
                   ")");
        // Sample needs strictly rising times: it searches the keys by time and divides by the gap
        // between two neighbours, which equal times would make zero.
        if (!t.keys.empty() && key.time <= t.keys.back().time)
            k.Fail("\"time\" is not after the previous key's");
        key.curve = ReadCurve(k);
        // The allowed members depend on the property, so the check for unknown ones is made in
        // each case. Components a property does not use are 0 in every key and stay 0 when
        // interpolated.
        switch (t.property) {
            case TimelineProperty::Translate:
                k.Only({"time", "curve", "x", "y"});
                key.value = {k.Number("x"), k.Number("y"), 0, 0};
                break;
            case TimelineProperty::Scale:
                k.Only({"time", "curve", "x", "y"});
                key.value = {k.Number("x"), k.Number("y"), 0, 0};
                break;
            case TimelineProperty::Rotate:
                k.Only({"time", "curve", "angle"});
                key.value = {k.Number("angle"), 0, 0, 0};
                break;
            case TimelineProperty::Color: {
                k.Only({"time", "curve", "color"});
                // Makes the member required: without this, Colour would quietly give white for a
                // key that lacks it.
                k.Get("color");
                const Color c = k.Colour("color", Color::white());
                key.value = {c.r, c.g, c.b, c.a};
                break;
            }
        }
        t.keys.push_back(key);
    }
    return t;
}

// The sections are read in the order of their references: attachments name bones, timelines name
// bones or attachments, and mixes name animations. Each lookup searches what `d` holds so far, so
// moving a section ahead of one it refers to would make valid files fail.
SkeletonData Parse(const json& doc, const std::string& path) {
    SkeletonData d;
    const Reader top(path, doc, "");
    top.Only({"skeleton", "bones", "attachments", "animations", "mixes", "defaultMix"});
    d.name = top.String("skeleton");

    const json& bones = top.Array("bones");
    if (bones.empty()) top.Fail("\"bones\" is empty");
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const Reader b = top.Child(bones[i], At("", "bones", i));
        b.Only({"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"});
        BoneData bone;
        bone.name = b.String("name");
        // Compared before the bone is added, so it finds only earlier ones. Names must be unique
        // because lookups return the first match.
        if (d.FindBone(bone.name) >= 0) b.Fail("a second bone \"" + bone.name + "\"");
        // A bone without this member is a root, and there may be several. A bone naming itself is
        // refused too, as it is not in the list yet.
        if (b.Has("parent")) {
            const std::string parent = b.String("parent");
            bone.parent = d.FindBone(parent);
            // Parents come first, so the bones form a tree without cycles.
            if (bone.parent < 0) b.Fail("\"parent\" \"" + parent + "\" is not an earlier bone");
        }
        bone.position = {b.Number("x", 0), b.Number("y", 0)};
        bone.rotation = b.Number("rotation", 0);
        bone.scale = {b.Number("scaleX", 1), b.Number("scaleY", 1)};
        d.bones.push_back(bone);
    }

    // The member must be there, but the array may be empty, unlike "bones".
    const json& attachments = top.Array("attachments");
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const Reader a = top.Child(attachments[i], At("", "attachments", i));
        a.Only({"name", "bone", "sprite", "width", "height", "pixelsPerUnit", "x", "y", "rotation",
                "color", "order"});
        AttachmentData at;
        at.name = a.String("name");
        if (d.FindAttachment(at.name) >= 0) a.Fail("a second attachment \"" + at.name + "\"");
        const std::string bone = a.String("bone");
        at.bone = d.FindBone(bone);
        if (at.bone < 0) a.Fail("no bone \"" + bone + "\"");
        at.sprite.name = a.String("sprite");
        if (!SafeSpriteName(at.sprite.name))
            a.Fail("\"sprite\" \"" + at.sprite.name + "\" is not a plain sprite name");
        // These two calls make the sizes required; Int alone would return its fallback 0, which is
        // outside the range it checks.
        a.Get("width");
        a.Get("height");
        at.sprite.pixelWidth = a.Int("width", 0, 1, 8192);
        at.sprite.pixelHeight = a.Int("height", 0, 1, 8192);
        at.sprite.pixelsPerUnit = a.Number("pixelsPerUnit", 100);
        if (at.sprite.pixelsPerUnit <= 0) a.Fail("\"pixelsPerUnit\" is not positive");
        at.position = {a.Number("x", 0), a.Number("y", 0)};
        at.rotation = a.Number("rotation", 0);
        at.color = a.Colour("color", Color::white());
        at.order = a.Int("order", 0, -1000, 1000);
        d.attachments.push_back(at);
    }

    const json& animations = top.Array("animations");
    for (std::size_t i = 0; i < animations.size(); ++i) {
        const Reader a = top.Child(animations[i], At("", "animations", i));
        a.Only({"name", "duration", "timelines"});
        AnimationData anim;
        anim.name = a.String("name");
        if (d.FindAnimation(anim.name) != nullptr)
            a.Fail("a second animation \"" + anim.name + "\"");
        anim.duration = a.Number("duration");
        if (anim.duration <= 0) a.Fail("\"duration\" is not positive");
        const json& timelines = a.Array("timelines");
        for (std::size_t j = 0; j < timelines.size(); ++j) {
            anim.timelines.push_back(ReadTimeline(
                a.Child(timelines[j], At(a.where(), "timelines", j)), d, anim.duration));
        }
        d.animations.push_back(std::move(anim));
    }

    d.defaultMix = top.Number("defaultMix", 0);
    if (d.defaultMix < 0) top.Fail("\"defaultMix\" is negative");
    // The only optional section; a file without it has just the default mix.
    const json& mixes = top.Array("mixes", false);
    for (std::size_t i = 0; i < mixes.size(); ++i) {
        const Reader m = top.Child(mixes[i], At("", "mixes", i));
        m.Only({"from", "to", "duration"});
        const std::string from = m.String("from");
        const std::string to = m.String("to");
        for (const std::string& n : {from, to})
            if (d.FindAnimation(n) == nullptr) m.Fail("no animation \"" + n + "\"");
        const float seconds = m.Number("duration");
        if (seconds < 0) m.Fail("\"duration\" is negative");
        // emplace leaves an existing pair alone and reports false, which exposes a duplicate. The
        // direction counts: idle to walk and walk to idle are two different mixes.
        if (!d.mixes.emplace(std::pair{from, to}, seconds).second)
            m.Fail("a second mix from \"" + from + "\" to \"" + to + "\"");
    }
    return d;
}

}  // namespace

// Needs at least one key, which ReadTimeline ensures. Outside the keys the nearest end's value
// holds. Angles are interpolated as plain numbers, so going from 350 to 10 passes through 180
// halfway and does not take the short way round.
std::array<float, 4> Timeline::Sample(float time) const {
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The segment whose start is the last key at or before `time`.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The two returns above leave only times strictly between the first and last key, so `next` is
    // neither the first key nor the end and both accesses are valid. With keys at 0, 1 and 2, a
    // time of 1 gives the segment from 1 to 2 at its start.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // The fraction runs from 0 at `a` towards 1 at `b`. On a linear segment from 0 s to 1 s with
    // values 10 and 30, a time of 0.25 gives 10 + 20 * 0.25 = 15.
    const float u = EaseValue(a.curve, (time - a.time) / (b.time - a.time));
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
    return out;
}

// The pointer leads into the animations vector, so it holds only while this object lives and that
// vector is not changed.
const AnimationData* SkeletonData::FindAnimation(const std::string& animation) const {
    for (const AnimationData& a : animations)
        if (a.name == animation) return &a;
    return nullptr;
}

// The index found here is also the bone's place in a pose and in SkeletonAnimation's list of bone
// objects; -1 means there is no such bone.
int SkeletonData::FindBone(const std::string& bone) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == bone) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindAttachment(const std::string& attachment) const {
    for (std::size_t i = 0; i < attachments.size(); ++i)
        if (attachments[i].name == attachment) return static_cast<int>(i);
    return -1;
}

// Builds a skeleton in code, without the file checks. It has no animations, so every name played
// on it is unknown; standIn marks it so that this is not reported again for each one.
SkeletonData SkeletonData::SingleSprite(std::string name, Sprite sprite) {
    SkeletonData d;
    d.name = std::move(name);
    d.standIn = true;
    BoneData root;
    root.name = "root";
    d.bones.push_back(root);
    AttachmentData a;
    a.name = "sprite";
    a.sprite = std::move(sprite);
    d.attachments.push_back(std::move(a));
    return d;
}

// Turns a failed read into the same exception type as a bad file, so callers handle one kind of
// error. Messages about the content use the asset source's description of the entry as the path.
SkeletonData ReadSkeletonData(const AssetSource& assets, const std::string& entry) {
    const AssetText file = assets.Read(entry);
    if (!file.ok) throw SkeletonDataError(file.error);
    return ParseSkeletonData(file.text, assets.Describe(entry));
}

// Only the JSON parsing is inside the try. Errors in the content come from Parse as
// SkeletonDataError, already naming their place, and pass through unchanged.
SkeletonData ParseSkeletonData(const std::string& text, const std::string& path) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // 1e600 is an out_of_range, not a parse_error
        throw SkeletonDataError(path + ": not JSON: " + e.what());
    }
    return Parse(doc, path);
}

}  // namespace engine
