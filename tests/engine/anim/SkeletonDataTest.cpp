// Reading skeleton files: every fault named with the file and the member; the shipped files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/platform/FolderAssets.h"

using namespace engine;

namespace {

// A valid file; each case replaces one piece of it.
const std::string kGood = R"({
  "skeleton": "s",
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 1, "rotation": 90}],
  "attachments": [{"name": "hand", "bone": "arm", "sprite": "fx/spark", "width": 32,
                   "height": 32, "color": "#ff000080", "order": 2}],
  "animations": [{"name": "wave", "duration": 1, "timelines": [
    {"bone": "arm", "property": "rotate", "keys": [
      {"time": 0, "angle": 0, "curve": "easeInOut"}, {"time": 1, "angle": 45}]},
    {"attachment": "hand", "property": "color", "keys": [{"time": 0.5, "color": "#fff"}]}]}],
  "mixes": [{"from": "wave", "to": "wave", "duration": 0.25}],
  "defaultMix": 0.1
})";

// Swaps only the first occurrence, so each `from` has to be long enough to hit the intended
// member: "bone": "arm" also appears in a timeline, and adding "sprite" pins it to the attachment.
// Text that isn't found fails the test without stopping it, and the input comes back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(SkeletonDataTest, AGoodFileReadsEveryMember) {
    const SkeletonData d = ParseSkeletonData(kGood, "good.json");
    EXPECT_EQ(d.name, "s");
    ASSERT_EQ(d.bones.size(), 2u);
    // Bones refer to each other by index in file order: "root" is 0, so "arm" gets parent 0, and
    // the attachment on "arm" gets bone 1.
    EXPECT_EQ(d.bones[1].parent, 0);
    EXPECT_FLOAT_EQ(d.bones[1].position.x, 1);
    EXPECT_FLOAT_EQ(d.bones[1].rotation, 90);
    ASSERT_EQ(d.attachments.size(), 1u);
    EXPECT_EQ(d.attachments[0].bone, 1);
    EXPECT_EQ(d.attachments[0].sprite.name, "fx/spark");
    EXPECT_EQ(d.attachments[0].sprite.pixelWidth, 32);
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence a
    // tolerance instead of an exact 0.5.
    EXPECT_NEAR(d.attachments[0].color.a, 0.5f, 0.01f);
    EXPECT_EQ(d.attachments[0].order, 2);
    const AnimationData* wave = d.FindAnimation("wave");
    // Stops the test here, since the next lines dereference the pointer; a name that isn't found
    // is expected to come back as null.
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->timelines.size(), 2u);
    EXPECT_EQ(wave->timelines[0].keys[0].curve, Curve::EaseInOut);
    EXPECT_EQ(wave->timelines[1].property, TimelineProperty::Color);
    // Mixes are keyed by the (from, to) pair, so the order of the names matters; `at` throws when
    // the pair is absent instead of adding a zero entry.
    EXPECT_FLOAT_EQ(d.mixes.at({"wave", "wave"}), 0.25f);
    EXPECT_FLOAT_EQ(d.defaultMix, 0.1f);
}

TEST(SkeletonDataTest, EveryFaultNamesTheFileAndWhatIsWrong) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Every entry breaks one thing in an otherwise valid file, so the message can only come from
    // that change. Some faults appear through a neighbour: key time 1.5 is wrong because the
    // animation lasts 1, and dropping "root" leaves "arm" as the first bone, with a parent no
    // earlier bone provides.
    const Case cases[] = {
        {"{\"skeleton\": ", "bad.json: not JSON"},
        {"{\"skeleton\": 1e999}", "bad.json: not JSON"},
        {"[]", "bad.json: is not an object"},
        {Replace(kGood, R"("skeleton": "s",)", ""), "bad.json: lacks \"skeleton\""},
        {Replace(kGood, R"("defaultMix": 0.1)", R"("defaultMix": 0.1, "speed": 2)"),
         "unknown member \"speed\""},
        {Replace(kGood, R"("parent": "root")", R"("parent": "leg")"),
         "bones[1]: \"parent\" \"leg\" is not an earlier bone"},
        {Replace(kGood, R"({"name": "arm")", R"({"name": "root")"),
         "bones[1]: a second bone \"root\""},
        {Replace(kGood, R"("x": 1,)", R"("x": "1",)"), "bones[1]: \"x\" is not a number"},
        {Replace(kGood, R"("bone": "arm", "sprite")", R"("bone": "leg", "sprite")"),
         "attachments[0]: no bone \"leg\""},
        {Replace(kGood, "fx/spark", "../../etc/passwd"), "is not a plain sprite name"},
        {Replace(kGood, R"("width": 32)", R"("width": 0)"), "attachments[0]: \"width\" is 0"},
        {Replace(kGood, R"("width": 32,)", ""), "attachments[0]: lacks \"width\""},
        {Replace(kGood, "#ff000080", "red"), "\"color\" is \"red\", not an HTML colour"},
        {Replace(kGood, R"("duration": 1,)", R"("duration": 0,)"),
         "animations[0]: \"duration\" is not positive"},
        {Replace(kGood, R"("property": "rotate")", R"("property": "spin")"),
         "timelines[0]: \"property\" is \"spin\""},
        {Replace(kGood, R"({"bone": "arm", "property")", R"({"bone": "leg", "property")"),
         "animations[0].timelines[0]: no bone \"leg\""},
        {Replace(kGood, R"("attachment": "hand")", R"("bone": "arm")"),
         "a color timeline names an \"attachment\""},
        {Replace(kGood, R"("time": 1, "angle": 45)", R"("time": 0, "angle": 45)"),
         "timelines[0].keys[1]: \"time\" is not after the previous key's"},
        {Replace(kGood, R"("time": 1, "angle": 45)", R"("time": 1.5, "angle": 45)"),
         "keys[1]: \"time\" 1.5"},
        {Replace(kGood, R"("curve": "easeInOut")", R"("curve": "bouncy")"),
         "keys[0]: \"curve\" is \"bouncy\""},
        {Replace(kGood, R"("angle": 45)", R"("x": 45)"), "keys[1]: unknown member \"x\""},
        {Replace(kGood, R"("keys": [{"time": 0.5, "color": "#fff"}])", R"("keys": [])"),
         "timelines[1]: \"keys\" is empty"},
        {Replace(kGood, R"("to": "wave")", R"("to": "jump")"), "mixes[0]: no animation \"jump\""},
        {Replace(kGood, R"("duration": 0.25)", R"("duration": -1)"),
         "mixes[0]: \"duration\" is negative"},
        {Replace(kGood, R"("bones": [{"name": "root"}, )", R"("bones": [)"),
         "\"parent\" \"root\" is not an earlier bone"},
    };
    for (const Case& c : cases) {
        try {
            ParseSkeletonData(c.text, "bad.json");
            // Reached only when the parse did not throw. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted, expected: " << c.message;
        } catch (const SkeletonDataError& e) {
            const std::string what = e.what();
            // Searching backwards from position 0 can match only at the start, so this is a
            // "begins with" check; the expected message may then sit anywhere in the text.
            EXPECT_EQ(what.rfind("bad.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    // A file that can't be read has to raise the same error type as a malformed one, so callers
    // need a single handler.
    EXPECT_THROW(ReadSkeletonData(engine::FolderAssets("/nonexistent"), "skeleton.json"),
                 SkeletonDataError);
}

// Both poses must come from the same skeleton: the loops run to the sizes of `a` and index `b`
// with them. Rotations are compared as plain numbers, so 0 and 360 count as different.
bool SamePose(const SkeletonPose& a, const SkeletonPose& b) {
    auto near = [](float x, float y) { return std::abs(x - y) < 1e-4f; };
    for (std::size_t i = 0; i < a.bones.size(); ++i) {
        const auto &p = a.bones[i], &q = b.bones[i];
        if (!near(p.x, q.x) || !near(p.y, q.y) || !near(p.rotation, q.rotation) ||
            !near(p.scaleX, q.scaleX) || !near(p.scaleY, q.scaleY))
            return false;
    }
    for (std::size_t i = 0; i < a.colors.size(); ++i)
        if (!Color::Approximately(a.colors[i], b.colors[i], 1e-3f)) return false;
    return true;
}

// Builds a fresh state for each call, so no earlier animation can blend into the result. The order
// matters: set the animation, advance it, then apply it to the pose. Time is capped at the
// duration, and looping is off so that the end can be told from the start.
SkeletonPose PoseAt(const SkeletonData& d, const std::string& animation, float seconds) {
    AnimationState state(&d);
    TrackEntry& e = state.SetAnimation(0, animation, false);
    state.Update(std::min(seconds, e.animation().duration));
    SkeletonPose pose;
    state.Apply(pose);
    return pose;
}

// The splash plays its logo once, starting from something else and ending on the finished
// logo; each character idles seamlessly and has its celebration.
TEST(SkeletonDataTest, TheShippedSkeletonsHaveTheAnimationsTheGameAsksFor) {
    const engine::FolderAssets assets(PLUGBOARD_ASSETS_DIR);
    const std::string dir = "skeletons/";
    const SkeletonData splash = ReadSkeletonData(assets, dir + "splash.json");
    const AnimationData* logo = splash.FindAnimation("animation");
    ASSERT_NE(logo, nullptr);
    EXPECT_GE(logo->duration, 1.5f);
    EXPECT_LE(logo->duration, 2.0f);
    const SkeletonPose setup = SkeletonPose::Setup(splash);
    // The last frame must equal the setup pose, while the first must differ from it; without the
    // second check, an animation that moves nothing would pass.
    EXPECT_TRUE(SamePose(PoseAt(splash, "animation", logo->duration), setup));
    EXPECT_FALSE(SamePose(PoseAt(splash, "animation", 0), setup));
    for (int i = 0; i < 5; ++i) {
        const std::string name = "character_" + std::to_string(i);
        const SkeletonData c = ReadSkeletonData(assets, dir + name + ".json");
        // The name inside the file has to match the file's own name, such as "character_3" in
        // character_3.json.
        EXPECT_EQ(c.name, name);
        const AnimationData* idle = c.FindAnimation("idle");
        ASSERT_NE(idle, nullptr) << name;
        ASSERT_NE(c.FindAnimation("end"), nullptr) << name;
        // A loop jumps from its last pose back to its first, so the two must agree within the
        // tolerances of SamePose.
        EXPECT_TRUE(SamePose(PoseAt(c, "idle", 0), PoseAt(c, "idle", idle->duration)))
            << name << ": the idle loop has a seam";
        // The pair must be listed in the file itself, as `at` throws without it and the default
        // mix isn't consulted; a zero duration fails too.
        EXPECT_GT(c.mixes.at({"idle", "end"}), 0) << name;
    }
}

}  // namespace
