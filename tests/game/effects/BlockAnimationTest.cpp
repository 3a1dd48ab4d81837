// Piece move, fade and pulse: step timing, restarts, and pooled particle copies coming back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectPool.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/BlockFadeAnimation.h"
#include "game/effects/BlockMovingAnimation.h"
#include "game/effects/BlockScaleAnimation.h"
#include "game/effects/ParticleEff.h"

namespace {

using engine::Color;
using engine::Vector3;

// A piece carrying move, pulse and fade components is advanced in fixed ticks, and its position,
// scale or colour is compared after each. A test enables a component and calls SetAnimation, which
// takes the piece's present value as the start; ticks then carry it to the target, and the
// component disables itself on the tick after the animation has run out. A new SetAnimation
// replaces the one under way. The last test stands apart and follows a pooled particle object
// through play, parking and reuse.
constexpr std::int64_t kFrame = 50'000;  // 0.05 s

// Allows a small error because the steps are sums and products of floats; where a test expects the
// exact target it uses plain equality instead.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A piece object as the templates make it: the animation components start disabled.
class BlockAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        piece = &scene.CreateGameObject("Block");
        // The callback switches the component off as it is added, so it stays idle until a test
        // enables it.
        move = &piece->AddComponent<BlockMovingAnimation>(
            [](BlockMovingAnimation& c) { c.SetEnabled(false); });
        pulse = &piece->AddComponent<BlockScaleAnimation>(
            [](BlockScaleAnimation& c) { c.SetEnabled(false); });
        sprite = &piece->AddComponent<engine::SpriteRenderer>();
        fade = &piece->AddComponent<BlockFadeAnimation>(
            [](BlockFadeAnimation& c) { c.SetEnabled(false); });
    }
    void TearDown() override { scene.Clear(); }

    Vector3 position() const { return piece->transform().localPosition(); }

    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    engine::GameObject* piece = nullptr;
    BlockMovingAnimation* move = nullptr;
    BlockScaleAnimation* pulse = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    BlockFadeAnimation* fade = nullptr;
};

TEST_F(BlockAnimationTest, MoveArrivesOnItsFifthStepAndCallsBackOnItsSixth) {
    const Vector3 dest(2, -1, 0);
    std::vector<Vector3> seenByCallback;
    move->SetEnabled(true);
    // 0.25 s at 0.05 s a tick is five steps, each a fifth of the way: (0.4, -0.2, 0) after the
    // first and (1.6, -0.8, 0) after the fourth.
    move->SetAnimation(0.25f, dest, [&] { seenByCallback.push_back(position()); });
    EXPECT_EQ(position(), Vector3::zero()) << "nothing moves before the first step";

    for (int step = 1; step <= 4; ++step) {
        scene.Tick(kFrame);
        ExpectNear(position(), dest * (0.2f * static_cast<float>(step)),
                   "step " + std::to_string(step));
        EXPECT_TRUE(move->enabled());
    }
    scene.Tick(kFrame);
    // Compared exactly: arrival must give the destination itself, with no rounding left over.
    EXPECT_EQ(position(), dest);
    EXPECT_TRUE(move->enabled()) << "still counts as moving until the step after arrival";
    EXPECT_TRUE(seenByCallback.empty());

    // Something shifts the piece before the sixth step: the callback sees that, and the
    // destination is put back after it.
    piece->transform().SetLocalPosition({9, 9, 0});
    scene.Tick(kFrame);
    ASSERT_EQ(seenByCallback.size(), 1u);
    EXPECT_EQ(seenByCallback[0], Vector3(9, 9, 0));
    EXPECT_EQ(position(), dest);
    EXPECT_FALSE(move->enabled());

    scene.Tick(kFrame);
    EXPECT_EQ(seenByCallback.size(), 1u) << "the callback runs once";
}

TEST_F(BlockAnimationTest, SecondMoveReplacesTheFirstAndStartsWhereThePieceIs) {
    int firstCallbacks = 0;
    move->SetEnabled(true);
    move->SetAnimation(0.25f, {4, 0, 0}, [&] { ++firstCallbacks; });
    scene.Tick(kFrame);
    scene.Tick(kFrame);
    // Two of five steps towards x = 4 give 1.6.
    ExpectNear(position(), {1.6f, 0, 0}, "two steps into the first move");

    move->SetEnabled(true);
    // Leaving out the action must clear the stored one, or the first move's callback would run at
    // the end of this move.
    move->SetAnimation(0.1f, {0, 4, 0});  // no action: the first one must not survive
    EXPECT_EQ(move->startPos, position());
    scene.Tick(kFrame);
    // 0.1 s is two steps, so one step lies midway between (1.6, 0, 0) and (0, 4, 0).
    ExpectNear(position(), {0.8f, 2, 0}, "halfway from where the piece was");
    // Far more ticks than the move needs, so a leftover callback would have had time to run.
    for (int i = 0; i < 10; ++i)
        scene.Tick(kFrame);
    EXPECT_EQ(position(), Vector3(0, 4, 0));
    EXPECT_FALSE(move->enabled());
    EXPECT_EQ(firstCallbacks, 0);
}

TEST_F(BlockAnimationTest, ZeroLengthFadeSetsTheColourAtOnceAndStaysDisabled) {
    const Color grey(0.5f, 0.5f, 0.5f, 0.8f);
    fade->SetEnabled(true);
    // A length of zero is dealt with inside the call, with no step to wait for, and the component
    // is switched off again although it was just enabled.
    fade->SetAnimation(0, grey);
    EXPECT_EQ(sprite->color, grey);
    EXPECT_FALSE(fade->enabled());
    // A colour the fade would not produce, so any later write by it would show.
    sprite->color = Color::red();
    scene.Tick(kFrame);
    EXPECT_EQ(sprite->color, Color::red()) << "a disabled fade leaves the sprite alone";
}

TEST_F(BlockAnimationTest, FadeOfAlphaOnlyKeepsTheOtherChannels) {
    fade->SetEnabled(true);
    fade->SetAnimation(0.25f, Color(1, 1, 1, 0.8f));
    EXPECT_EQ(sprite->color, Color::white()) << "a fade changes nothing until its first step";
    for (int step = 1; step <= 5; ++step) {
        scene.Tick(kFrame);
        EXPECT_EQ(sprite->color.r, 1);
        EXPECT_EQ(sprite->color.g, 1);
        EXPECT_EQ(sprite->color.b, 1);
        // Alpha falls by 0.2 over five steps, 0.04 each: 0.88 after the third.
        EXPECT_NEAR(sprite->color.a, 1 - 0.04f * static_cast<float>(step), 1e-5f) << step;
    }
    EXPECT_TRUE(fade->enabled());
    scene.Tick(kFrame);
    EXPECT_FALSE(fade->enabled());
    EXPECT_NEAR(sprite->color.a, 0.8f, 1e-6f);
}

TEST_F(BlockAnimationTest, FadeStartedDuringAFadeStartsFromTheColourShown) {
    fade->SetEnabled(true);
    fade->SetAnimation(0.1f, Color::black());
    scene.Tick(kFrame);
    ASSERT_TRUE(Color::Approximately(sprite->color, Color(0.5f, 0.5f, 0.5f, 1)));

    // Called while the fade is still enabled, so it need not be enabled again. One of two steps
    // from grey 0.5 to white gives 0.75; starting from black, the old target, would give 0.5.
    fade->SetAnimation(0.1f, Color::white());
    scene.Tick(kFrame);
    EXPECT_TRUE(Color::Approximately(sprite->color, Color(0.75f, 0.75f, 0.75f, 1)))
        << sprite->color;
}

TEST_F(BlockAnimationTest, PulseGoesToTheAbsolutePeakAndBackToItsBase) {
    // A base other than 1 tells an absolute peak from a relative one, which would reach only 0.88.
    piece->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
    pulse->SetEnabled(true);
    pulse->SetAnimation();
    // 0.1 s up to 1.1 (not 1.1 times 0.8), 0.1 s back down, then the component stops.
    const std::vector<float> expected = {0.95f, 1.1f, 0.95f, 0.8f};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        scene.Tick(kFrame);
        // The first and third values lie midway between 0.8 and 1.1: 0.8 + 0.3 / 2 = 0.95.
        ExpectNear(piece->transform().localScale(), Vector3::one() * expected[i],
                   "step " + std::to_string(i + 1));
        EXPECT_TRUE(pulse->enabled());
    }
    scene.Tick(kFrame);
    EXPECT_FALSE(pulse->enabled());
    ExpectNear(piece->transform().localScale(), Vector3::one() * 0.8f, "after the pulse");
}

TEST_F(BlockAnimationTest, PulseDuringAPulseReturnsToThePartlyGrownScale) {
    pulse->SetEnabled(true);
    pulse->SetAnimation();  // from 1.0
    scene.Tick(kFrame);     // 1.05
    // Takes the 1.05 now shown as its base, not the 1.0 the first pulse began with, so a pulse
    // that is cut short leaves the piece slightly larger.
    pulse->SetAnimation();
    for (int i = 0; i < 10; ++i)
        scene.Tick(kFrame);
    EXPECT_FALSE(pulse->enabled());
    ExpectNear(piece->transform().localScale(), Vector3::one() * 1.05f, "new base");
}

TEST(ParticleEffTest, StoppedCopyIsHandedOutAgainByTheNextRequest) {
    engine::HeadlessPlatform platform;
    engine::Scene scene(&platform);
    int built = 0;
    const engine::Template spark(
        "Spark", [&](engine::Scene& s, engine::Transform* parent) -> engine::GameObject& {
            // Counts objects really made, so a copy handed out again can be told from a new one.
            ++built;
            engine::GameObject& o = s.CreateGameObject("Spark", parent);
            o.AddComponent<engine::ParticleSystem>([](engine::ParticleSystem& p) {
                p.duration = 0.1f;
                p.startLifetime = 0.1f;
            });
            // The test never returns the object itself; parking has to follow from the particles
            // stopping.
            o.AddComponent<ParticleEff>();
            return o;
        });

    engine::GameObject& first = scene.pool().Get(spark);
    auto* ps = first.GetComponent<engine::ParticleSystem>();
    ps->Play();
    int frames = 0;
    // The limit turns a system that never stops into a failed assertion below instead of an
    // endless loop.
    while (ps->isPlaying() && frames < 100) {
        scene.Tick(kFrame);
        ++frames;
    }
    ASSERT_FALSE(ps->isPlaying());
    // Already true when the loop ends, so parking takes no further tick.
    EXPECT_FALSE(first.activeSelf()) << "parked copies are inactive";
    EXPECT_EQ(scene.pool().ParkedCount(spark), 1u);

    engine::GameObject& second = scene.pool().Get(spark);
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(second.activeSelf());
    EXPECT_EQ(built, 1);
    // The template is declared after the scene and is destroyed before it, so the objects are
    // cleared while it still exists.
    scene.Clear();
}

}  // namespace
