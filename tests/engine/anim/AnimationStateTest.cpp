// Keyframes, tracks, crossfades, completions and time scale of skeletal animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/SkeletonData.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// Moves an AnimationState forward in fixed steps of 0.01 s and compares the poses it yields with
// values worked out by hand. The state tests parse one tiny skeleton, start animations on numbered
// tracks, pass time with Update and read the result by calling Apply on a SkeletonPose; completion
// handlers fire during Update. The state keeps a pointer to the skeleton data, so each test
// declares the data first and it outlives the state. "one" and "three" hold x at 1 and 3, so a
// blended x shows the mix weight directly: x = 2 means half and half.
constexpr float kStep = 0.01f;

// One bone "b" with one attachment "s"; each animation keys the bone's x (and "fade" its tint).
SkeletonData TestSkeleton() {
    return ParseSkeletonData(R"({
      "skeleton": "test",
      "bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 5}],
      "attachments": [{"name": "s", "bone": "b", "sprite": "x", "width": 10, "height": 10}],
      "animations": [
        {"name": "one", "duration": 1, "timelines": [
          {"bone": "b", "property": "translate", "keys": [{"time": 0, "x": 1, "y": 0}]}]},
        {"name": "three", "duration": 0.5, "timelines": [
          {"bone": "b", "property": "translate", "keys": [{"time": 0, "x": 3, "y": 0}]}]},
        {"name": "fade", "duration": 1, "timelines": [
          {"attachment": "s", "property": "color", "keys": [{"time": 0, "color": "#00000000"}]}]},
        {"name": "run", "duration": 1, "timelines": [
          {"bone": "b", "property": "translate",
           "keys": [{"time": 0, "x": 0, "y": 0}, {"time": 1, "x": 10, "y": 0}]}]}
      ],
      "mixes": [{"from": "one", "to": "three", "duration": 0.5}]
    })",
                             "test.json");
}

float BoneX(const AnimationState& state) {
    SkeletonPose pose;
    // Apply is const and passes no time, so reading x between steps does not disturb the playback
    // under test. Index 1 is "b", because bones keep their file order and "root" comes first.
    state.Apply(pose);
    return pose.bones.at(1).x;
}

void Advance(AnimationState& state, float seconds) {
    // Adding 0.5 rounds to the nearest whole step. Float differences such as 0.25 - 0.1 can land
    // just under 15 steps, and plain truncation would then lose one.
    const int steps = static_cast<int>(seconds / kStep + 0.5f);
    for (int i = 0; i < steps; ++i)
        state.Update(kStep);
}

TEST(KeyframeTest, EachCurveEasesBetweenKeysAndHoldsOutside) {
    struct Case {
        Curve curve;
        float time;
        float expected;
    };
    // Keys: 10 at t = 1 (with the case's curve), 20 at t = 3.
    const Case cases[] = {
        {Curve::Linear, 0.0f, 10},         {Curve::Linear, 1.0f, 10},
        {Curve::Linear, 1.5f, 12.5f},      {Curve::Linear, 2.0f, 15},
        {Curve::Linear, 3.0f, 20},         {Curve::Linear, 9.0f, 20},
        {Curve::Stepped, 2.9f, 10},        {Curve::Stepped, 3.0f, 20},
        {Curve::EaseIn, 2.0f, 11.25f},     {Curve::EaseOut, 2.0f, 18.75f},
        {Curve::EaseInOut, 1.5f, 10.625f}, {Curve::EaseInOut, 2.0f, 15},
        {Curve::EaseInOut, 2.5f, 19.375f}, {Curve::BackOut, 3.0f, 20},
    };
    for (const Case& c : cases) {
        Timeline t;
        // The curve of the earlier key shapes the stretch up to the next key. EaseIn at t = 2 is
        // half way, and 0.5 cubed is 0.125, giving 10 + 10 * 0.125 = 11.25; EaseOut mirrors it to
        // 18.75.
        t.keys = {Keyframe{1, {10, 0, 0, 0}, c.curve}, Keyframe{3, {20, 0, 0, 0}, Curve::Linear}};
        EXPECT_NEAR(t.Sample(c.time)[0], c.expected, 1e-4f)
            << "curve " << static_cast<int>(c.curve) << " at " << c.time;
    }
    // A snap overshoots its target before settling.
    Timeline snap;
    snap.keys = {Keyframe{0, {0, 0, 0, 0}, Curve::BackOut}, Keyframe{1, {1, 0, 0, 0}}};
    EXPECT_GT(snap.Sample(0.7f)[0], 1.0f);
    // All four channels of a colour key move together.
    Timeline colour;
    colour.keys = {Keyframe{0, {1, 0, 0, 1}}, Keyframe{2, {0, 1, 0.5f, 0}}};
    // Time 1 is half way between keys at 0 and 2, so each channel is the mean of its two ends; the
    // third runs from 0 to 0.5 and reads 0.25.
    const auto mid = colour.Sample(1);
    EXPECT_FLOAT_EQ(mid[0], 0.5f);
    EXPECT_FLOAT_EQ(mid[1], 0.5f);
    EXPECT_FLOAT_EQ(mid[2], 0.25f);
    EXPECT_FLOAT_EQ(mid[3], 0.5f);
}

TEST(AnimationStateTest, EmptyTracksShowTheSetupPoseAndAKeyedAnimationMovesTheBone) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    EXPECT_FLOAT_EQ(BoneX(state), 5);
    state.SetAnimation(0, "run", true);
    // 25 steps into a one second move from 0 to 10 gives x = 2.5.
    Advance(state, 0.25f);
    EXPECT_NEAR(BoneX(state), 2.5f, 1e-3f);
    Advance(state, 1.0f);  // looped round to a quarter again
    EXPECT_NEAR(BoneX(state), 2.5f, 1e-3f);
    state.ClearTrack(0);
    // With the track cleared nothing keys x, so it returns to the 5 in the skeleton file instead
    // of keeping the last animated value.
    EXPECT_FLOAT_EQ(BoneX(state), 5);
    EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST(AnimationStateTest, AMixCrossfadesOverItsDurationThenDropsTheOldEntry) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    state.SetAnimation(0, "one", true);
    state.Update(kStep);
    TrackEntry& three = state.SetAnimation(0, "three", true);
    // The 0.5 comes from the "mixes" entry for "one" to "three"; SetAnimation looks it up by the
    // pair of names.
    EXPECT_FLOAT_EQ(three.mixDuration, 0.5f);
    ASSERT_NE(three.mixingFrom(), nullptr);
    EXPECT_EQ(three.mixingFrom()->animationName(), "one");
    EXPECT_FLOAT_EQ(BoneX(state), 1);  // weight 0: still all "one"
    struct Point {
        float after;  // seconds since the change
        float x;
    };
    float elapsed = 0;
    // Times count from the change, and x = 1 + 2 * after / 0.5: after 0.1 s the weight is 0.2 and
    // x is 1.4. From 0.5 s on, the weight stays at 1.
    for (Point p :
         {Point{0.1f, 1.4f}, Point{0.25f, 2}, Point{0.4f, 2.6f}, Point{0.5f, 3}, Point{0.7f, 3}}) {
        // The points are cumulative, so only the time since the previous point is added.
        Advance(state, p.after - elapsed);
        elapsed = p.after;
        EXPECT_NEAR(BoneX(state), p.x, 1e-3f) << p.after;
    }
    EXPECT_EQ(three.mixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(three.mixAlpha(), 1);
}

TEST(AnimationStateTest, WithoutAMixTheNewAnimationReplacesTheOldAtOnce) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    state.SetAnimation(0, "three", true);
    state.Update(kStep);
    // Mixes have a direction: the file lists "one" to "three" only, and the reverse falls back to
    // the default, which here means no fade.
    TrackEntry& one = state.SetAnimation(0, "one", false);  // no three -> one mix
    EXPECT_EQ(one.mixingFrom(), nullptr);
    EXPECT_FLOAT_EQ(BoneX(state), 1);
    EXPECT_EQ(state.GetCurrent(0), &one);
}

TEST(AnimationStateTest, WhatOnlyTheOldAnimationKeyedFadesBackToTheSetupPose) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    // The mix is set through the state's own data(), since the skeleton itself is const here.
    state.data().SetMix("fade", "one", 1);
    state.SetAnimation(0, "fade", true);
    state.Update(kStep);
    SkeletonPose pose;
    state.Apply(pose);
    EXPECT_FLOAT_EQ(pose.colors[0].a, 0);
    state.SetAnimation(0, "one", true);
    Advance(state, 0.5f);
    // The same pose object is filled again. It still holds alpha 0 from the earlier Apply, so
    // values no animation keys have to be written back from the setup pose.
    state.Apply(pose);
    EXPECT_NEAR(pose.colors[0].a, 0.5f, 1e-3f);
    EXPECT_NEAR(pose.bones[1].x, 3, 1e-3f);  // 5 (setup, unkeyed by "fade") toward 1
    // Together 1.1 s have passed, beyond the 1 s mix, so nothing of "fade" may remain in the tint.
    Advance(state, 0.6f);
    state.Apply(pose);
    EXPECT_FLOAT_EQ(pose.colors[0].a, 1);
}

TEST(AnimationStateTest, AHigherTrackOverridesOnlyWhatItKeys) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    state.SetAnimation(0, "one", true);
    state.SetAnimation(1, "fade", true);
    state.Update(kStep);
    SkeletonPose pose;
    state.Apply(pose);
    EXPECT_FLOAT_EQ(pose.bones[1].x, 1);
    EXPECT_FLOAT_EQ(pose.colors[0].a, 0);
    // No mix joins "fade" to "three", so the switch shows in the next Apply without an Update.
    // Track 1 now keys x and wins over track 0's 1, while the tint, keyed by no track any more,
    // returns to opaque.
    state.SetAnimation(1, "three", true);
    state.Apply(pose);
    EXPECT_FLOAT_EQ(pose.bones[1].x, 3);
    EXPECT_FLOAT_EQ(pose.colors[0].a, 1);
}

// Tallies completions heard through the entry and through the state separately, so the two events
// can be compared; times holds the entry's track time at each one.
struct Counts {
    int entry = 0;
    int state = 0;
    std::vector<double> times;
};

TEST(AnimationStateTest, ALoopCompletesOncePerPassAndAOneShotOnce) {
    const SkeletonData data = TestSkeleton();
    for (bool loop : {true, false}) {
        AnimationState state(&data);
        Counts counts;
        TrackEntry& e = state.SetAnimation(0, "three", loop);  // 0.5 s
        e.Complete += [&](TrackEntry& done) {
            ++counts.entry;
            counts.times.push_back(done.trackTime());
        };
        state.Complete += [&](TrackEntry&) { ++counts.state; };
        // 1.64 s holds three full passes of 0.5 s, with the fourth due at 2.0 s, so the end is
        // well clear of a boundary where rounding could change the count.
        Advance(state, 1.64f);
        if (loop) {
            ASSERT_EQ(counts.entry, 3);
            // Track time keeps growing over loops instead of wrapping: 0.5, 1.0, 1.5. A completion
            // is noticed at the end of a step, so it may be up to one step late, hence 0.011.
            EXPECT_NEAR(counts.times[0], 0.5, 0.011);
            EXPECT_NEAR(counts.times[1], 1.0, 0.011);
            EXPECT_NEAR(counts.times[2], 1.5, 0.011);
        } else {
            ASSERT_EQ(counts.entry, 1);
            EXPECT_NEAR(counts.times[0], 0.5, 0.011);
            EXPECT_FLOAT_EQ(BoneX(state), 3);  // holds its last frame
        }
        EXPECT_EQ(counts.state, counts.entry);
    }
}

// What a character does to play something once and return: the completion handler replaces the
// looping animation that completed and restores the speed.
TEST(AnimationStateTest, AHandlerMaySwitchTheTrackFromTheCompletionOfALoop) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    state.SetAnimation(0, "one", true);
    state.data().SetMix("one", "run", 0.3f);
    state.data().SetMix("run", "one", 0.3f);
    std::vector<std::string> completed;
    state.Complete += [&](TrackEntry& e) {
        completed.push_back(e.animationName());
        // "one" loops and completes too. Without this test, each of its passes would restart it
        // and reset the speed.
        if (e.animationName() == "run") {
            // This replaces the entry being reported while Update is still running. The handler
            // reads e before the call and leaves it alone afterwards.
            state.SetAnimation(0, "one", true);
            state.timeScale = 1;
        }
    };
    state.SetAnimation(0, "run", true);
    state.timeScale = 2;
    // At double speed "run" ends after 0.5 s: 0.49 s reaches 0.98 of its 1 s, and the next 0.02 s
    // carries it past the end.
    Advance(state, 0.49f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "run");
    Advance(state, 0.02f);
    EXPECT_EQ(state.GetCurrent(0)->animationName(), "one");
    EXPECT_FLOAT_EQ(state.timeScale, 1);
    // "one" starts near 0.5 s at normal speed and completes near 1.5 and 2.5 s, both before the
    // total of 2.56 s. The 0.3 s fade is long over, so x is exactly its 1.
    Advance(state, 2.05f);
    EXPECT_EQ(completed, (std::vector<std::string>{"run", "one", "one"}));
    EXPECT_FLOAT_EQ(BoneX(state), 1);
}

TEST(AnimationStateTest, TimeScalesOfTheStateAndTheEntryMultiply) {
    const SkeletonData data = TestSkeleton();
    struct Case {
        float stateScale, entryScale;
        // 1 / (stateScale * entryScale), so scales 2 and 2 end after 0.25 s; -1 marks a clock that
        // stands still.
        float secondsToEnd;  // "run" lasts 1 s
    };
    for (Case c :
         {Case{1, 1, 1}, Case{2, 1, 0.5f}, Case{1, 0.5f, 2}, Case{2, 2, 0.25f}, Case{0, 1, -1}}) {
        AnimationState state(&data);
        state.timeScale = c.stateScale;
        TrackEntry& e = state.SetAnimation(0, "run", false);
        e.timeScale = c.entryScale;
        float endedAt = -1;
        float now = 0;
        e.Complete += [&](TrackEntry&) { endedAt = now; };
        // 3 s of steps, longer than the slowest case, which needs 2 s.
        for (int i = 0; i < 300; ++i) {
            // Advanced before Update, so the handler records the time at the end of the step in
            // which the animation completed.
            now += kStep;
            state.Update(kStep);
        }
        if (c.secondsToEnd < 0) {
            EXPECT_EQ(endedAt, -1) << "a stopped clock never ends the animation";
            EXPECT_FLOAT_EQ(BoneX(state), 0);
        } else {
            EXPECT_NEAR(endedAt, c.secondsToEnd, 0.011f) << c.stateScale << " x " << c.entryScale;
        }
    }
}

TEST(AnimationStateTest, AnUnknownAnimationIsLoggedWithTheSkeletonAndStillCompletes) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    std::vector<std::string> errors;
    LogSink old = SetLogSink([&](LogSeverity s, std::string_view t) {
        if (s == LogSeverity::Error) errors.emplace_back(t);
    });
    TrackEntry& e = state.SetAnimation(0, "dance", false);
    // A stand-in for a missing file was reported when it was made; its animations are not.
    const SkeletonData standIn = SkeletonData::SingleSprite("missing", Sprite{});
    AnimationState plain(&standIn);
    EXPECT_EQ(plain.SetAnimation(0, "idle", true).animationName(), "idle");
    // Restored before the ASSERT below, which can leave the test early; the sink refers to the
    // local errors vector and must not outlive it.
    SetLogSink(std::move(old));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"test\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"dance\""), std::string::npos) << errors[0];
    EXPECT_EQ(e.animationName(), "dance");
    int completions = 0;
    // Attaching after SetAnimation is early enough, as the completion is raised by a later Update.
    // Ten steps follow, and it may fire just once.
    e.Complete += [&](TrackEntry&) { ++completions; };
    Advance(state, 0.1f);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(BoneX(state), 5);  // the setup pose

    AnimationState empty;  // no skeleton at all
    EXPECT_EQ(empty.SetAnimation(0, "idle", true).animationName(), "idle");
    empty.Update(kStep);
}

TEST(AnimationStateTest, RestartingEveryFrameKeepsTheFadeChainShort) {
    const SkeletonData data = TestSkeleton();
    AnimationState state(&data);
    // Only "one" to "three" has a mix of its own, 0.5 s; the way back takes this 10 s default.
    // Restarts come every 0.01 s, so no fade has time to finish and 200 entries could pile up.
    state.data().defaultMix = 10;
    for (int i = 0; i < 200; ++i) {
        state.SetAnimation(0, i % 2 ? "one" : "three", true);
        state.Update(kStep);
    }
    int depth = 0;
    // The count includes the current entry, so at most three older ones may still be fading.
    for (const TrackEntry* e = state.GetCurrent(0); e != nullptr; e = e->mixingFrom())
        ++depth;
    EXPECT_LE(depth, 4);
    const float x = BoneX(state);
    // A blend of 1 and 3 stays between them. A larger x would mean that the setup value 5 leaks in
    // when the chain is cut short.
    EXPECT_TRUE(x >= 1 && x <= 3) << x;
}

}  // namespace
