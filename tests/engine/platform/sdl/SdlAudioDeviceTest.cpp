// Sound through our mixer on SDL's dummy output: playing, muting without stopping, looping,
// music read from its file, missing clips, and a silent game when there is no device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlAudioDevice.h"

namespace {

namespace fs = std::filesystem;

// 16-bit mono PCM of a quiet tone.
void WriteWav(const fs::path& file, double seconds, std::uint32_t rate = 44100) {
    const std::uint32_t samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>((i / 50) % 2 ? 800 : -800));
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-audio-" + std::to_string(getpid()));
        fs::create_directories(dir / "sounds");
        WriteWav(dir / "sounds" / "blip.wav", 0.05);
        WriteWav(dir / "sounds" / "music.wav", 0.5);
        const char* old = std::getenv("SDL_AUDIODRIVER");
        if (old != nullptr) oldDriver = old;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        oldSink = engine::SetLogSink([this](engine::LogSeverity s, std::string_view t) {
            if (s == engine::LogSeverity::Warning) warnings.emplace_back(t);
        });
    }
    void TearDown() override {
        engine::SetLogSink(oldSink);
        if (oldDriver.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
        }
        fs::remove_all(dir);
    }
    static bool EndsWithin(engine::AudioSource& s, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (s.isPlaying() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !s.isPlaying();
    }

    fs::path dir;
    std::string oldDriver;
    engine::LogSink oldSink;
    std::vector<std::string> warnings;
};

TEST_F(SdlAudioDeviceTest, PlaysMutesWithoutStoppingLoopsAndEnds) {
    engine::SdlAudioDevice device(dir.string());
    ASSERT_FALSE(device.silent());
    auto blip = device.CreateSource();
    blip->SetClip({"blip.wav", 0.05f});
    blip->Play();
    EXPECT_TRUE(blip->isPlaying());
    EXPECT_TRUE(EndsWithin(*blip, std::chrono::seconds(3)));  // the mixer plays it out

    auto loop = device.CreateSource();  // a channel of its own: both play at once
    loop->SetClip({"blip.wav", 0.05f});
    loop->SetLoop(true);
    loop->Play();
    blip->Play();
    loop->SetMute(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(loop->isPlaying());  // muted and looping: still going
    loop->SetMute(false);
    loop->Stop();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SdlAudioDeviceTest, LongClipsPlayFromTheirFileAndMissingOnesStaySilentWithOneWarning) {
    engine::SdlAudioDevice device(dir.string());
    ASSERT_FALSE(device.silent());
    // Claimed long enough to be read as it plays: a looping one goes round, one that does not
    // loop ends, a muted one keeps going.
    auto music = device.CreateSource();
    music->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});
    music->SetLoop(true);
    music->Play();
    auto once = device.CreateSource();
    once->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});
    once->Play();
    EXPECT_EQ(device.streamingVoices(), 2);
    music->SetMute(true);
    EXPECT_TRUE(EndsWithin(*once, std::chrono::seconds(3)));
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(device.streamingVoices(), 1);
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(device.streamingVoices(), 0);

    // A long clip that is not plain 16-bit PCM at the output rate is loaded whole instead.
    WriteWav(dir / "sounds" / "slow.wav", 0.2, 22050);
    auto slow = device.CreateSource();
    slow->SetClip({"slow.wav", engine::SdlAudioDevice::kStreamSeconds});
    slow->Play();
    EXPECT_TRUE(slow->isPlaying());
    EXPECT_EQ(device.streamingVoices(), 0);
    EXPECT_TRUE(EndsWithin(*slow, std::chrono::seconds(3)));

    auto missing = device.CreateSource();
    missing->SetClip({"nowhere.wav", 0.5f});
    missing->Play();
    missing->Play();
    EXPECT_TRUE(missing->isPlaying());  // as far as the game can tell
    missing->Advance(0.6f);
    EXPECT_FALSE(missing->isPlaying());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sounds/nowhere.wav"), std::string::npos) << warnings[0];
}

// SDL's "disk" output writes what the mixer makes to a file: the samples themselves.
TEST_F(SdlAudioDeviceTest, TheMixScalesByVolumeIntoBothChannelsAndMutedIsSilence) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    const fs::path out = dir / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        engine::SdlAudioDevice device(dir.string());
        ASSERT_FALSE(device.silent());
        auto muted = device.CreateSource();
        muted->SetClip({"blip.wav", 0.05f});
        muted->SetLoop(true);
        muted->SetMute(true);
        muted->Play();
        auto half = device.CreateSource();
        half->SetClip({"blip.wav", 0.05f});
        half->SetVolume(0.5f);
        half->Play();
        ASSERT_TRUE(EndsWithin(*half, std::chrono::seconds(3)));
        EXPECT_TRUE(muted->isPlaying());
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), 2))
        samples.push_back(v);
    ASSERT_GE(samples.size(), 2u * 44100 / 20);
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]) << "mono plays in both channels";
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_NEAR(loudest, 400, 2);  // the clip's 800 at half volume; the muted loop adds nothing
}

// With nothing to hear the output is paused (SDL stops calling the mixer); a cue resumes it
// and is heard whole, from its first sample to its last; muted voices keep time meanwhile.
TEST_F(SdlAudioDeviceTest, NothingHeardPausesTheOutputAndACueResumesItWhole) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    const fs::path out = dir / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    auto pausesWithin = [](engine::SdlAudioDevice& d, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!d.outputPaused() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return d.outputPaused();
    };
    {
        // Kept open throughout: the disk output starts its file again when it is reopened.
        engine::SdlAudioDevice device(dir.string(), false, 60'000);
        ASSERT_FALSE(device.silent());
        EXPECT_TRUE(device.outputPaused()) << "nothing plays yet";
        auto music = device.CreateSource();
        music->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});
        music->SetLoop(true);
        music->SetMute(true);
        music->Play();
        EXPECT_TRUE(device.outputPaused()) << "muted music is not heard";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        auto blip = device.CreateSource();
        blip->SetClip({"blip.wav", 0.05f});
        blip->Play();
        EXPECT_FALSE(device.outputPaused());
        ASSERT_TRUE(EndsWithin(*blip, std::chrono::seconds(3)));
        EXPECT_TRUE(pausesWithin(device, std::chrono::seconds(3)));

        // A muted clip that does not loop ends by the clock on a paused output.
        auto once = device.CreateSource();
        once->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});
        once->SetMute(true);
        once->Play();
        EXPECT_TRUE(once->isPlaying());
        EXPECT_TRUE(EndsWithin(*once, std::chrono::seconds(3)));
        EXPECT_TRUE(device.outputPaused());

        EXPECT_TRUE(music->isPlaying()) << "muted and looping: still going";
        music->SetMute(false);
        EXPECT_FALSE(device.outputPaused()) << "heard again";
        music->Stop();
        EXPECT_TRUE(pausesWithin(device, std::chrono::seconds(3)));
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), 2))
        samples.push_back(v);
    // The first sound in the output is the blip: every one of its 2205 frames, as written
    // (the tone starts low), then silence until the music is heard.
    const auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
    ASSERT_NE(first, samples.end());
    const std::size_t at = static_cast<std::size_t>(first - samples.begin());
    ASSERT_EQ(at % 2, 0u);
    const std::size_t blipFrames = 44100 / 20;
    ASSERT_LE(at + 2 * blipFrames + 2, samples.size());
    EXPECT_EQ(samples[at], -799);
    for (std::size_t i = 0; i < blipFrames; ++i) {
        const int expected = (i / 50) % 2 ? 799 : -799;
        ASSERT_EQ(samples[at + 2 * i], expected) << "frame " << i;
    }
    EXPECT_EQ(samples[at + 2 * blipFrames], 0) << "and nothing after its end";
}

// A paused SDL device still runs its thread: a quiet while later the device is closed, and the
// next cue opens it again.
TEST_F(SdlAudioDeviceTest, AQuietDeviceClosesAndTheNextCueOpensItAgain) {
    engine::SdlAudioDevice device(dir.string(), false, 50);
    ASSERT_FALSE(device.silent());
    auto closesWithin = [&](std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (device.outputOpen() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return !device.outputOpen();
    };
    EXPECT_TRUE(closesWithin(std::chrono::seconds(3)));
    auto music = device.CreateSource();
    music->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});
    music->SetLoop(true);
    music->SetMute(true);
    music->Play();
    auto blip = device.CreateSource();
    for (int round = 0; round < 2; ++round) {
        blip->SetClip({"blip.wav", 0.05f});
        blip->Play();
        EXPECT_TRUE(blip->isPlaying());
        EXPECT_TRUE(EndsWithin(*blip, std::chrono::seconds(3))) << "round " << round;
        EXPECT_TRUE(closesWithin(std::chrono::seconds(3))) << "round " << round;
    }
    EXPECT_TRUE(music->isPlaying()) << "muted music goes on with the device closed";
    music->SetMute(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(device.outputOpen()) << "music heard keeps it open";
    EXPECT_FALSE(device.outputPaused());
    EXPECT_TRUE(warnings.empty());
}

// Damaged WAVs, each refused when it is first played, whether it would be read as it plays
// (long) or loaded whole (short): one warning naming the file, a source that stays silent, and a
// device that goes on playing good clips. A header cut from its data once spun the mixer for good.
TEST_F(SdlAudioDeviceTest, DamagedClipsAreRefusedWithTheirFileNamedAndTheGamePlaysOn) {
    const fs::path sounds = dir / "sounds";
    WriteWav(sounds / "cut.wav", 1.0);
    fs::resize_file(sounds / "cut.wav", 44);  // the header alone, still announcing 1 s
    WriteWav(sounds / "half.wav", 0.5);
    fs::resize_file(sounds / "half.wav", 44 + 1000);
    WriteWav(sounds / "odd.wav", 0);  // one byte of sound: no whole 16-bit sample
    {
        std::fstream f(sounds / "odd.wav", std::ios::binary | std::ios::in | std::ios::out);
        const std::uint32_t riff = 37, data = 1;
        f.seekp(4);
        f.write(reinterpret_cast<const char*>(&riff), 4);
        f.seekp(40);
        f.write(reinterpret_cast<const char*>(&data), 4);
        f.seekp(44);
        f.put('\x01');
    }
    WriteWav(sounds / "empty.wav", 0);  // a data chunk of 0 bytes
    std::ofstream(sounds / "text.wav") << "not a sound at all, just some words";
    WriteWav(sounds / "short-fmt.wav", 0.1);
    {
        std::fstream f(sounds / "short-fmt.wav", std::ios::binary | std::ios::in | std::ios::out);
        const std::uint32_t fmtBytes = 8;
        f.seekp(16);
        f.write(reinterpret_cast<const char*>(&fmtBytes), 4);
    }
    WriteWav(sounds / "no-data.wav", 0.1);
    fs::resize_file(sounds / "no-data.wav", 36);  // ends after its format

    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"cut.wav", "truncated"},        {"half.wav", "truncated"},
        {"odd.wav", "no whole sample"},  {"empty.wav", "no whole sample"},
        {"text.wav", "not a RIFF WAVE"}, {"short-fmt.wav", "malformed"},
        {"no-data.wav", "truncated"},
    };
    for (float length : {engine::SdlAudioDevice::kStreamSeconds, 0.5f}) {
        engine::SdlAudioDevice device(dir.string());
        ASSERT_FALSE(device.silent());
        warnings.clear();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(length) + " s");
            auto s = device.CreateSource();
            s->SetClip({c.file, length});
            s->SetLoop(true);
            s->Play();
            s->Play();  // refused once, warned once
            EXPECT_EQ(device.streamingVoices(), 0);
            EXPECT_TRUE(s->isPlaying());  // as far as the game's waits can tell
            s->Stop();
            EXPECT_FALSE(s->isPlaying());
            ASSERT_FALSE(warnings.empty());
            EXPECT_NE(warnings.back().find("sounds/" + std::string(c.file)), std::string::npos)
                << warnings.back();
            EXPECT_NE(warnings.back().find(c.why), std::string::npos) << warnings.back();
        }
        EXPECT_EQ(warnings.size(), std::size(cases));
        auto good = device.CreateSource();
        good->SetClip({"blip.wav", 0.05f});
        good->Play();
        EXPECT_TRUE(EndsWithin(*good, std::chrono::seconds(3)));
        EXPECT_EQ(warnings.size(), std::size(cases));
    }
}

// A file cut while the music reads it: the mixer stops that voice instead of reading nothing
// round and round with the device held, so Stop and the rest of the game go on.
TEST_F(SdlAudioDeviceTest, MusicCutWhilePlayingStopsItsVoice) {
    WriteWav(dir / "sounds" / "long.wav", 3.0);
    engine::SdlAudioDevice device(dir.string());
    ASSERT_FALSE(device.silent());
    auto music = device.CreateSource();
    music->SetClip({"long.wav", engine::SdlAudioDevice::kStreamSeconds});
    music->SetLoop(true);
    music->Play();
    ASSERT_EQ(device.streamingVoices(), 1);
    fs::resize_file(dir / "sounds" / "long.wav", 44);
    EXPECT_TRUE(EndsWithin(*music, std::chrono::seconds(10)));
    EXPECT_EQ(device.streamingVoices(), 0);
    music->Stop();
    auto blip = device.CreateSource();
    blip->SetClip({"blip.wav", 0.05f});
    blip->Play();
    EXPECT_TRUE(EndsWithin(*blip, std::chrono::seconds(3)));
}

TEST_F(SdlAudioDeviceTest, NoDeviceMeansASilentGameAndOneWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::SdlAudioDevice device(dir.string());
    EXPECT_TRUE(device.silent());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no audio device"), std::string::npos);
    auto s = device.CreateSource();
    s->SetClip({"blip.wav", 1});
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    s->Advance(1.5f);
    EXPECT_FALSE(s->isPlaying());

    engine::SdlAudioDevice muted(dir.string(), true);  // asked for: no warning
    EXPECT_TRUE(muted.silent());
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
