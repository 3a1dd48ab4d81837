// Sound registry and cue board: lookups by use name, waiting cues, mute switches, bad records.
#include "game/audio/AudioManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/audio/AudioController.h"
#include "game/save/GameDataManager.h"

namespace {

// Tests describe sounds as records, start an AudioManager with them and trigger cues through
// AudioController or the manager's static calls. The headless device lists every play by clip
// name, and most checks compare that list or ask a source whether it is playing, muted or how far
// it has got. The saved settings must be initialised and set before the registry starts, because
// its sources take their mute state from them. Ticks advance playback by 0.1 s, so four of them
// outlast an effect.
constexpr std::int64_t kFrame = 100'000;  // 0.1 s

using Record = AudioManager::SoundObject;

// Effects last 0.3 s; the music is longer than any test runs, loops and starts by itself.
Record Effect(std::string use) {
    Record r;
    r.audioUse = use;
    // The prefix keeps the clip name, which the device records, apart from the use name, which
    // cues look up.
    r.clip = {"sfx_" + use, 0.3f};
    return r;
}
Record Music(std::string use = "BGM") {
    Record r;
    r.audioUse = use;
    r.clip = {"music_" + use, 1.0f};
    r.PlayOnAwake = true;
    r.loop = true;
    return r;
}

struct LogLine {
    engine::LogSeverity severity;
    std::string text;
};

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldSink = engine::SetLogSink([this](engine::LogSeverity s, std::string_view t) {
            logs.push_back({s, std::string(t)});
        });
        engine::GameObject& game = scene.CreateGameObject("Game");
        data = &game.AddComponent<GameDataManager>();
        // Comes before any registry is started, since that reads nowGameSetting.
        data->Initialized();
        controller = &game.AddComponent<AudioController>();
    }
    void TearDown() override {
        // The device is declared after the scene and so is destroyed first. Clearing here removes
        // the registry and its sources while the device they use still exists.
        scene.Clear();
        engine::SetLogSink(std::move(oldSink));
    }

    // The registry as the game controller starts it, after the saved data.
    AudioManager& Registry(std::vector<Record> records) {
        // The callback fills in the records and the device, both of which must be in place before
        // Initialized builds the sources.
        AudioManager& m =
            scene.CreateGameObject("AudioManager").AddComponent<AudioManager>([&](AudioManager& a) {
                a.soundObjectList = std::move(records);
                a.device = &device;
            });
        m.Initialized();
        // Drops start-up messages, so Errors() covers only what a test does afterwards. A test
        // about start-up errors has to build its registry without this helper.
        logs.clear();
        return m;
    }
    engine::AudioSourceComponent& Source(const std::string& use) {
        // A name without a source makes at() throw instead of adding an empty entry. The lookup
        // goes through Instance(), so it reads whichever registry is current.
        return *AudioManager::Instance()->audioObjectDic.at(use);
    }
    float Position(const std::string& use) {
        // The cast is unchecked and holds because the sources here are made by the headless
        // device.
        return static_cast<engine::HeadlessAudioSource*>(Source(use).source())->position();
    }
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& p : device.plays())
            out.push_back(p.clip);
        return out;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : logs) {
            if (l.severity == engine::LogSeverity::Error) out.push_back(l.text);
        }
        return out;
    }

    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    engine::HeadlessAudioDevice device;
    GameDataManager* data = nullptr;
    AudioController* controller = nullptr;
    std::vector<LogLine> logs;
    engine::LogSink oldSink;
};

TEST_F(AudioManagerTest, MusicStartsLoopingFromInitializedAndEffectsWait) {
    AudioManager& m = Registry({Effect("Place"), Music()});
    ASSERT_EQ(device.plays().size(), 1u) << "only the play-on-creation record starts";
    EXPECT_EQ(device.plays()[0], (engine::PlayRecord{"music_BGM", 1.0f, true, false}));

    // One child per record, named after its clip.
    EXPECT_NE(m.transform().Find("sfx_Place"), nullptr);
    EXPECT_NE(m.transform().Find("music_BGM"), nullptr);

    // 2.5 s is more than twice the 1.0 s clip, so music that did not loop would have stopped.
    // Looping round adds no new entry to the play list.
    for (int i = 0; i < 25; ++i)
        scene.Tick(kFrame);
    EXPECT_TRUE(Source("BGM").isPlaying()) << "the music outlasts its clip length";
    EXPECT_FALSE(Source("Place").isPlaying());
    EXPECT_EQ(device.plays().size(), 1u);
}

TEST_F(AudioManagerTest, MissingNameLogsAndPlaysNothing) {
    Registry({Effect("Place"), Music()});
    // Removes the music's own start, so an empty list below speaks only of the missing names.
    device.ClearPlays();
    // The number is appended to make the use name Combo0, which has no record. Playing and
    // stopping an unknown name both log an error with that name in it and otherwise do nothing.
    controller->Play_Combo_Audio(0);
    AudioManager::StopAudio("Drag");
    EXPECT_TRUE(device.plays().empty());
    EXPECT_EQ(Errors(), (std::vector<std::string>{"不存在Combo0音频", "不存在Drag音频"}));
    EXPECT_TRUE(Source("BGM").isPlaying()) << "a missing sound disturbs nothing else";
}

TEST_F(AudioManagerTest, EveryFixedCuePlaysItsNameAndWaitsOnlyWhereItShould) {
    struct Cue {
        std::function<void(AudioController&)> play;
        std::string use;
        // True when a cue that comes while its sound is still playing is dropped; false when it
        // starts the sound again.
        bool waits;
    };
    const std::vector<Cue> cues = {
        {&AudioController::PlayButtonClickAudio, "ButtonClick", false},
        {&AudioController::PlayStartGameAudio, "StartGame", false},
        {&AudioController::PlayDragAudio, "Drag", false},
        {&AudioController::PlayPlaceAudio, "Place", false},
        {&AudioController::PlayDestroyLineAudio, "DestroyLine", true},
        {&AudioController::PlayFinishAudio, "Finish", false},
        {&AudioController::PlayNoSapceAudio, "NoSapce", false},
        {&AudioController::PlayFailedAudio, "Failed", false},
        {&AudioController::PlayCountAudio, "count", false},
        {&AudioController::PlayEatAudio, "eat", true},
    };
    std::vector<Record> records;
    for (const Cue& c : cues)
        records.push_back(Effect(c.use));
    Registry(records);

    for (const Cue& c : cues) {
        device.ClearPlays();
        c.play(*controller);
        scene.Tick(kFrame);
        c.play(*controller);  // 0.1 s in: still playing
        // A count and a value: one play for a waiting cue, two for the others.
        const std::vector<std::string> expected(c.waits ? 1 : 2, "sfx_" + c.use);
        EXPECT_EQ(Played(), expected) << c.use;
        if (!c.waits) {
            // No tick has passed since the second call, so a restarted sound stands at 0, while
            // one that had merely carried on would be at 0.1 s.
            EXPECT_EQ(Position(c.use), 0) << c.use << " restarts from the start";
        }
        for (int i = 0; i < 4; ++i)
            scene.Tick(kFrame);  // let it end
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AudioManagerTest, WaitingCuePlaysAgainOnceItsSoundHasEnded) {
    Registry({Effect("DestroyLine")});
    controller->PlayDestroyLineAudio();
    scene.Tick(kFrame);
    controller->PlayDestroyLineAudio();
    EXPECT_EQ(device.plays().size(), 1u);
    // With the tick above this makes 0.4 s since the first play, past the 0.3 s clip, so the
    // waiting cue is free to play again.
    for (int i = 0; i < 3; ++i)
        scene.Tick(kFrame);
    ASSERT_FALSE(Source("DestroyLine").isPlaying());
    controller->PlayDestroyLineAudio();
    EXPECT_EQ(device.plays().size(), 2u);
}

TEST_F(AudioManagerTest, ComposedCuesPickTheirNameAndWait) {
    // Combo7 has a record although no case expects it. That shows Play_Combo_Audio(7) chooses
    // Combo5 by rule and not because the name is missing.
    const std::vector<std::string> uses = {"DestroyLine", "Good",   "Nice",   "Great",
                                           "Amazing",     "Combo3", "Combo5", "Combo7"};
    std::vector<Record> records;
    for (const auto& u : uses)
        records.push_back(Effect(u));
    Registry(records);

    // Levels below 1 are silent without an error, 1 to 5 each have their own sound, and 9 falls
    // back to that of 5. An empty name stands for no play.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { controller->PlayDestroyLineLevelAudio(-1); }, ""},
        {[&] { controller->PlayDestroyLineLevelAudio(0); }, ""},
        {[&] { controller->PlayDestroyLineLevelAudio(1); }, "sfx_DestroyLine"},
        {[&] { controller->PlayDestroyLineLevelAudio(2); }, "sfx_Good"},
        {[&] { controller->PlayDestroyLineLevelAudio(3); }, "sfx_Nice"},
        {[&] { controller->PlayDestroyLineLevelAudio(4); }, "sfx_Great"},
        {[&] { controller->PlayDestroyLineLevelAudio(5); }, "sfx_Amazing"},
        {[&] { controller->PlayDestroyLineLevelAudio(9); }, "sfx_Amazing"},
        {[&] { controller->Play_Combo_Audio(3); }, "sfx_Combo3"},
        {[&] { controller->Play_Combo_Audio(7); }, "sfx_Combo5"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        device.ClearPlays();
        cases[i].first();
        cases[i].first();  // waits: the second call is dropped
        const std::vector<std::string> expected = cases[i].second.empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{cases[i].second};
        EXPECT_EQ(Played(), expected) << "case " << i;
        // Must hold after every case, the silent ones included, so that no name is carried over
        // into the next call.
        EXPECT_TRUE(controller->audioName.empty());
        // Levels 5 and 9 share sfx_Amazing and follow each other. If the sound were still playing,
        // the waiting cue of the second case would be dropped.
        for (int t = 0; t < 4; ++t)
            scene.Tick(kFrame);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AudioManagerTest, SavedSwitchesMuteTheRightSourcesFromTheStart) {
    struct Case {
        bool bgmState, soundState;
    };
    for (Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        // Set before Registry(), since the switches are read as the sources are made.
        data->nowGameSetting.bgmState = c.bgmState;
        data->nowGameSetting.soundState = c.soundState;
        // Both music records loop and start by themselves, so only the use name decides which
        // switch applies: exactly "BGM" follows bgmState, anything else follows soundState.
        AudioManager& m = Registry({Effect("Place"), Music(), Music("bgm")});
        const std::string label =
            "bgm " + std::to_string(c.bgmState) + " sound " + std::to_string(c.soundState);
        EXPECT_EQ(Source("BGM").mute(), !c.bgmState) << label;
        EXPECT_EQ(Source("Place").mute(), !c.soundState) << label;
        EXPECT_EQ(Source("bgm").mute(), !c.soundState) << label << ": lower case is an effect";
        // A muted source still starts, so the music can be heard later without a new play.
        EXPECT_TRUE(Source("BGM").isPlaying()) << label;
        // Removes this registry at once, so the next pass starts its own and Instance() does not
        // lead back to the old one.
        scene.DestroyImmediate(m.gameObject());
    }
}

TEST_F(AudioManagerTest, SwitchesMuteWithoutStoppingOrRewinding) {
    AudioManager& m = Registry({Effect("Place"), Music(), Music("bgm")});
    device.ClearPlays();
    scene.Tick(kFrame);
    scene.Tick(kFrame);

    m.SetAudioObjectState(false);
    EXPECT_TRUE(Source("Place").mute());
    EXPECT_TRUE(Source("bgm").mute());
    EXPECT_FALSE(Source("BGM").mute()) << "the music is still heard";

    // A cue on a muted source runs silently and counts as playing for a waiting cue.
    AudioManager::PlaySounds("Place", false);
    // Dropped although nothing is heard: the call above left the source playing, which is what a
    // waiting cue looks at. Only one play is recorded.
    AudioManager::PlaySounds("Place", true);
    ASSERT_EQ(device.plays().size(), 1u);
    EXPECT_TRUE(device.plays()[0].muted);
    EXPECT_TRUE(Source("Place").isPlaying());

    m.SetBgmObjectState(false);
    EXPECT_TRUE(Source("BGM").mute());
    EXPECT_TRUE(Source("BGM").isPlaying());
    scene.Tick(kFrame);
    m.SetBgmObjectState(true);
    EXPECT_FALSE(Source("BGM").mute());
    EXPECT_TRUE(Source("bgm").mute()) << "the music switch leaves effects alone";
    // Two ticks before muting and one while muted make 0.3 s, so the position runs on in silence.
    EXPECT_NEAR(Position("BGM"), 0.3f, 1e-5f) << "heard again where it had got to";
    // The single entry is the Place cue; the music's start was cleared at the top, and unmuting
    // adds none.
    EXPECT_EQ(device.plays().size(), 1u) << "no restart";

    m.SetAudioObjectState(true);
    EXPECT_FALSE(Source("Place").mute());
    EXPECT_FALSE(Source("bgm").mute());
}

TEST_F(AudioManagerTest, SecondRecordWithAUseNameIsRejectedWithAnError) {
    Record second = Effect("Place");
    // A different clip under the same use name shows which of the two records was kept.
    second.clip = {"sfx_Place_other", 0.3f};
    // Registry() clears the log after start-up, so build this one by hand.
    AudioManager& m =
        scene.CreateGameObject("AudioManager").AddComponent<AudioManager>([&](AudioManager& a) {
            a.soundObjectList = {Effect("Place"), second};
            a.device = &device;
        });
    m.Initialized();
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The error has to name the use name, in quotes, so that the offending record can be found.
    EXPECT_NE(errors[0].find("\"Place\""), std::string::npos) << errors[0];
    EXPECT_EQ(m.transform().childCount(), 1) << "the rejected record gets no source";
    EXPECT_EQ(m.audioObjectDic.size(), 1u);

    // The first record wins: the clip played is sfx_Place, not sfx_Place_other.
    AudioManager::PlaySounds("Place", false);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sfx_Place"}));
}

}  // namespace
