// Headless audio: the shared play log, clip ends in game time, mute, and the source component.
#include <gtest/gtest.h>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

constexpr std::int64_t kFrame = 100'000;  // 0.1 s

class HeadlessAudioTest : public ::testing::Test {
protected:
    AudioSourceComponent& Sound(const std::string& name, float length, bool loop,
                                bool playOnAwake = false) {
        GameObject& o = scene.CreateGameObject(name);
        return o.AddComponent<AudioSourceComponent>([&](AudioSourceComponent& a) {
            a.device = &device;
            a.SetClip({name, length});
            a.SetVolume(0.5f);
            a.SetLoop(loop);
            a.playOnAwake = playOnAwake;
        });
    }
    HeadlessAudioDevice device;
    Scene scene;
};

TEST_F(HeadlessAudioTest, SourcesShareOneLogWithTheSettingsOfEachPlay) {
    AudioSourceComponent& bgm = Sound("BGM", 30, true, /*playOnAwake=*/true);
    AudioSourceComponent& place = Sound("Place", 0.3f, false);
    place.SetMute(true);
    place.Play();
    place.Play();      // a restart is a second play
    bgm.SetVolume(2);  // clamped
    EXPECT_EQ(device.plays(), (PlayLog{{"BGM", 0.5f, true, false},
                                       {"Place", 0.5f, false, true},
                                       {"Place", 0.5f, false, true}}));
    EXPECT_EQ(bgm.volume(), 1);

    // Settings made before creation reach the source; no clip means no play.
    EXPECT_EQ(bgm.source()->clip(), (AudioClip{"BGM", 30}));
    GameObject& o = scene.CreateGameObject("silent");
    o.AddComponent<AudioSourceComponent>([&](AudioSourceComponent& a) {
         a.device = &device;
     }).Play();
    EXPECT_EQ(device.plays().size(), 3u);
}

TEST_F(HeadlessAudioTest, AClipPlaysOutInGameTimeUnlessItLoopsAndMuteKeepsItGoing) {
    AudioSourceComponent& drag = Sound("Drag", 0.25f, false);
    AudioSourceComponent& bgm = Sound("BGM", 0.25f, true);
    drag.Play();
    bgm.Play();
    drag.SetMute(true);
    scene.Tick(kFrame);
    scene.Tick(kFrame);
    EXPECT_TRUE(drag.isPlaying());  // muted, still running
    scene.Tick(kFrame);
    EXPECT_FALSE(drag.isPlaying());
    for (int i = 0; i < 10; ++i)
        scene.Tick(kFrame);
    EXPECT_TRUE(bgm.isPlaying());
    bgm.Stop();
    EXPECT_FALSE(bgm.isPlaying());

    // Muting neither restarts nor rewinds.
    bgm.Play();
    scene.Tick(kFrame);
    bgm.SetMute(true);
    bgm.SetMute(false);
    EXPECT_NEAR(static_cast<HeadlessAudioSource*>(bgm.source())->position(), 0.1f, 1e-5f);
    EXPECT_EQ(device.plays().size(), 3u);

    // An inactive object's sound stops.
    bgm.gameObject().SetActive(false);
    EXPECT_FALSE(bgm.isPlaying());
}

}  // namespace
