// Particle systems: emission, natural end, Stop(), and who hears about the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

constexpr std::int64_t kFrame = 100'000;  // 0.1 s

struct StopProbe : Component, ParticleStopListener {
    std::vector<std::string>* log = nullptr;
    void OnParticleSystemStopped() override { log->push_back("listener"); }
};

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& Effect(float duration, float lifetime, bool loop = false) {
        GameObject& o = scene.CreateGameObject("spark");
        o.transform().SetPosition({1, 2, -1});
        ParticleSystem& ps = o.AddComponent<ParticleSystem>([&](ParticleSystem& p) {
            p.duration = duration;
            p.startLifetime = lifetime;
            p.loop = loop;
            p.burstCount = 6;
            p.onStopped = [this] { log.push_back("callback"); };
        });
        o.AddComponent<StopProbe>([&](StopProbe& s) { s.log = &log; });
        return ps;
    }
    // Ticks until the log changes or the limit passes; returns the frames ticked.
    int TicksUntilNotified(int limit = 50) {
        for (int i = 1; i <= limit; ++i) {
            scene.Tick(kFrame);
            if (!log.empty()) return i;
        }
        return -1;
    }
    Scene scene;
    std::vector<std::string> log;
};

TEST_F(ParticleSystemTest, NotifiesCallbackThenListenerOnceWhenItsDurationEnds) {
    ParticleSystem& ps = Effect(0.45f, 0.25f);
    ps.Play();
    ASSERT_EQ(ps.particleCount(), 6);
    for (const Particle& p : ps.particles())
        EXPECT_EQ(p.position, Vector3(1, 2, -1));
    scene.Tick(kFrame);
    EXPECT_NE(ps.particles()[0].position, Vector3(1, 2, -1));  // they fly out

    EXPECT_EQ(TicksUntilNotified(), 4);  // 0.5 s in all: the first tick past 0.45 s
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "listener"}));
    EXPECT_FALSE(ps.isPlaying());
    scene.Tick(kFrame);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ParticleSystemTest, ParticlesOutlivingTheDurationDelayTheStop) {
    ParticleSystem& ps = Effect(0.2f, 0.75f);
    ps.Play();
    EXPECT_EQ(TicksUntilNotified(), 8);  // the first tick past 0.75 s
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, StopNotifiesAtOnceAndOnlyWhenPlaying) {
    ParticleSystem& ps = Effect(0.45f, 0.4f, /*loop=*/true);
    ps.Stop();
    EXPECT_TRUE(log.empty());
    ps.Play();
    EXPECT_EQ(TicksUntilNotified(30), -1);  // a loop runs on, bursting each cycle
    EXPECT_GT(ps.particleCount(), 0);
    ps.Stop();
    EXPECT_EQ(log, (std::vector<std::string>{"callback", "listener"}));
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, DeactivatingClearsWithoutNotifyingAndAListenerMayReplay) {
    ParticleSystem& ps = Effect(0.3f, 0.3f);
    ps.Play();
    ps.gameObject().SetActive(false);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);
    ps.gameObject().SetActive(true);
    EXPECT_EQ(TicksUntilNotified(10), -1);

    int replays = 0;
    ps.onStopped = [&] {
        if (replays++ == 0) ps.Play();
    };
    ps.Play();
    for (int i = 0; i < 10; ++i)
        scene.Tick(kFrame);
    EXPECT_EQ(replays, 2);  // the replay ran its own course and stopped again
    EXPECT_FALSE(ps.isPlaying());
}

}  // namespace
