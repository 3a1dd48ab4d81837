// Sound through our mixer on SDL's dummy output: playing, muting without stopping, looping,
// music read from its file, missing clips, and a silent game when there is no device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "tools/assetgen/Synth.h"
#ifdef PLUGBOARD_ARCHIVE_ASSETS
#include "tests/support/ZipWriter.h"
#endif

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

// 16-bit PCM of these interleaved samples.
void WritePcm(const fs::path& file, const std::vector<std::int16_t>& samples, int channels) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto ch = static_cast<std::uint16_t>(channels);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(ch);
    u32(44100);
    u32(44100u * 2 * ch);
    u16(static_cast<std::uint16_t>(2 * ch));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The 16-bit samples SDL's disk driver wrote.
std::vector<std::int16_t> ReadSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), 2))
        samples.push_back(v);
    return samples;
}

// A loud rising sweep that starts away from zero: volume's rounding shows in every sample.
std::vector<std::int16_t> Sweep(std::size_t frames) {
    std::vector<std::int16_t> s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        s[i] = static_cast<std::int16_t>(30000 * std::sin(0.4 + t * 0.01 * (1 + t / 2000)));
    }
    return s;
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

    // What the mixer wrote to SDL's disk output while `play` ran, from its first sound on.
    // `assets`: where the device reads its clips (default: the test's folder).
    std::vector<std::int16_t> Heard(const std::function<void(engine::SdlAudioDevice&)>& play,
                                    const std::string& assets = {}) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        const fs::path out = dir / "out.raw";
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        {
            engine::SdlAudioDevice device(assets.empty() ? dir.string() : assets, false, 60'000);
            EXPECT_FALSE(device.silent());
            play(device);
        }
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<std::int16_t> samples = ReadSamples(out);
        auto first = std::find_if(samples.begin(), samples.end(), [](auto x) { return x != 0; });
        if ((first - samples.begin()) % 2 != 0) --first;  // from the frame's left sample
        samples.erase(samples.begin(), first);
        return samples;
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
    const std::vector<std::int16_t> samples = ReadSamples(out);
    ASSERT_GE(samples.size(), 2u * 44100 / 20);
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]) << "mono plays in both channels";
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_EQ(loudest, 400);  // the clip's 800 at half volume; the muted loop adds nothing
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
    const std::vector<std::int16_t> samples = ReadSamples(out);
    // The first sound in the output is the blip: every one of its 2205 frames, as written
    // (the tone starts low), then silence until the music is heard.
    const auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
    ASSERT_NE(first, samples.end());
    const std::size_t at = static_cast<std::size_t>(first - samples.begin());
    ASSERT_EQ(at % 2, 0u);
    const std::size_t blipFrames = 44100 / 20;
    ASSERT_LE(at + 2 * blipFrames + 2, samples.size());
    EXPECT_EQ(samples[at], -800);
    for (std::size_t i = 0; i < blipFrames; ++i) {
        const int expected = (i / 50) % 2 ? 800 : -800;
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

// One voice heard goes straight to the output; with a second one (here silence) the float mix
// does the work. Both give the same samples, whatever the clip's channels, volume or reader,
// and a voice alone at full volume is its clip's own samples.
TEST_F(SdlAudioDeviceTest, OneVoiceAloneSoundsAsItDoesInTheFullMix) {
    constexpr std::size_t kFrames = 4900;
    const std::vector<std::int16_t> mono = Sweep(kFrames);
    std::vector<std::int16_t> stereo(2 * kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = static_cast<std::int16_t>(-mono[i] / 2);
    }
    WritePcm(dir / "sounds" / "mono.wav", mono, 1);
    WritePcm(dir / "sounds" / "stereo.wav", stereo, 2);
    WritePcm(dir / "sounds" / "hush.wav", std::vector<std::int16_t>(4410, 0), 1);
    struct Case {
        const char* clip;
        float length;
        float volume;
    };
    const float stream = engine::SdlAudioDevice::kStreamSeconds;
    const Case cases[] = {
        {"mono.wav", 0.1f, 1.0f},   {"mono.wav", 0.1f, 0.6f},     {"stereo.wav", 0.1f, 0.6f},
        {"mono.wav", stream, 0.6f}, {"stereo.wav", stream, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " of " + std::to_string(c.length) + " s at " +
                     std::to_string(c.volume));
        auto play = [&](bool withHush) {
            return Heard([&](engine::SdlAudioDevice& device) {
                auto hush = device.CreateSource();
                if (withHush) {
                    hush->SetClip({"hush.wav", 0.1f});
                    hush->SetLoop(true);
                    hush->Play();
                }
                auto s = device.CreateSource();
                s->SetClip({c.clip, c.length});
                s->SetVolume(c.volume);
                s->Play();
                EXPECT_TRUE(EndsWithin(*s, std::chrono::seconds(3)));
                hush->Stop();
            });
        };
        const std::vector<std::int16_t> alone = play(false), mixed = play(true);
        ASSERT_GT(alone.size(), 2 * kFrames);
        ASSERT_GT(mixed.size(), 2 * kFrames);
        const std::vector<std::int16_t>& clip = std::string(c.clip) == "mono.wav" ? mono : stereo;
        const std::size_t channels = clip.size() / kFrames;
        for (std::size_t i = 0; i < 2 * kFrames; ++i) {
            ASSERT_EQ(alone[i], mixed[i]) << "sample " << i;
            const int own = clip[i / 2 * channels + (channels == 2 ? i % 2 : 0)];
            ASSERT_NEAR(alone[i], own * c.volume, 1.0) << "sample " << i;
        }
        EXPECT_EQ(alone[2 * kFrames], 0) << "and nothing after its end";
    }
}

// The music as IMA ADPCM: read as it plays, decoded block by block into the very samples SDL's
// own reader gives when the clip is loaded whole, and close to the PCM it was made from.
TEST_F(SdlAudioDeviceTest, AdpcmMusicStreamsTheSamplesSdlDecodes) {
    constexpr std::size_t kFrames = 4900;  // four blocks of 1225
    const std::vector<std::int16_t> pcm = Sweep(kFrames);
    const std::vector<std::uint8_t> wav = assetgen::EncodeAdpcmWav(pcm);
    ASSERT_FALSE(wav.empty());
    std::ofstream(dir / "sounds" / "tune.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    auto play = [&](float length) {
        return Heard([&](engine::SdlAudioDevice& device) {
            auto s = device.CreateSource();
            s->SetClip({"tune.wav", length});
            s->Play();
            EXPECT_EQ(device.streamingVoices(), length >= engine::SdlAudioDevice::kStreamSeconds);
            EXPECT_TRUE(EndsWithin(*s, std::chrono::seconds(3)));
        });
    };
    const std::vector<std::int16_t> streamed = play(engine::SdlAudioDevice::kStreamSeconds);
    const std::vector<std::int16_t> whole = play(0.1f);
    ASSERT_GT(streamed.size(), 2 * kFrames);
    ASSERT_GT(whole.size(), 2 * kFrames);
    double squares = 0;
    for (std::size_t i = 0; i < 2 * kFrames; ++i) {
        ASSERT_EQ(streamed[i], whole[i]) << "sample " << i;
        const double error = streamed[i] - pcm[i / 2];
        squares += error * error;
    }
    EXPECT_EQ(streamed[0], pcm[0]) << "a block starts on its sample exactly";
    // About 50 dB below the sweep, ADPCM's usual; a misread nibble or block is thousands off.
    EXPECT_LT(std::sqrt(squares / (2 * kFrames)), 100.0);
    EXPECT_EQ(streamed[2 * kFrames], 0) << "and it ends at its length";
    EXPECT_TRUE(warnings.empty());
}

#ifdef PLUGBOARD_ARCHIVE_ASSETS
// The music read from a phone's archive plays the very samples it plays from the folder, as
// PCM and as ADPCM, stored or deflated, round and round (each time round a deflated entry is
// started again, a stored one sought back).
TEST_F(SdlAudioDeviceTest, MusicStreamsFromAnArchiveAsFromTheFolder) {
    constexpr std::size_t kFrames = 4900;
    const std::vector<std::int16_t> pcm = Sweep(kFrames);
    const std::vector<std::uint8_t> adpcm = assetgen::EncodeAdpcmWav(pcm);
    ASSERT_FALSE(adpcm.empty());
    WritePcm(dir / "sounds" / "sweep.wav", pcm, 1);
    std::ofstream(dir / "sounds" / "tune.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(adpcm.data()),
               static_cast<std::streamsize>(adpcm.size()));
    auto play = [&](const std::string& assets, const char* clip) {
        return Heard(
            [&](engine::SdlAudioDevice& device) {
                auto s = device.CreateSource();
                s->SetClip({clip, engine::SdlAudioDevice::kStreamSeconds});
                s->SetLoop(true);
                s->Play();
                EXPECT_EQ(device.streamingVoices(), 1) << assets;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                s->Stop();
            },
            assets);
    };
    for (const bool deflate : {false, true}) {
        std::vector<testsupport::ZipEntry> entries;
        for (const char* clip : {"sweep.wav", "tune.wav"}) {
            std::ifstream in(dir / "sounds" / clip, std::ios::binary);
            entries.push_back({std::string("assets/sounds/") + clip,
                               std::string(std::istreambuf_iterator<char>(in), {}), deflate});
        }
        const std::string archive = (dir / "music.zip").string();
        testsupport::WriteZip(archive, entries);
        for (const char* clip : {"sweep.wav", "tune.wav"}) {
            SCOPED_TRACE(std::string(clip) + (deflate ? " deflated" : " stored"));
            const std::vector<std::int16_t> folder = play(dir.string(), clip);
            const std::vector<std::int16_t> zipped = play(archive, clip);
            // Heard for as long as the output ran: at least twice round, both ways.
            const std::size_t both = std::min(folder.size(), zipped.size());
            ASSERT_GT(both, 2 * 2 * kFrames);
            for (std::size_t i = 0; i < both; ++i)
                ASSERT_EQ(zipped[i], folder[i]) << "sample " << i;
        }
    }
    EXPECT_TRUE(warnings.empty());
}
#endif

// Without a thread (a web page has none) the loop tends the output: the same pause when nothing
// is heard and close a while later, by the device's clock, here a fake one.
TEST_F(SdlAudioDeviceTest, WithoutAThreadTheLoopPausesAndClosesTheOutputByItsClock) {
    std::atomic<std::int64_t> ms{1'000};
    const auto now = [&] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms.load()));
    };
    engine::SdlAudioOptions options;
    options.closeAfterMs = 50;
    options.keeper = engine::SdlAudioKeeper::kMainLoop;
    options.clock = now;
    engine::SdlAudioDevice device(dir.string(), options);
    ASSERT_FALSE(device.silent());
    EXPECT_TRUE(device.outputOpen());
    EXPECT_FALSE(device.outputRunning());
    EXPECT_EQ(device.Tend(), now() + std::chrono::milliseconds(50)) << "the close, when due";
    ms += 49;
    EXPECT_TRUE(device.Tend().has_value());
    EXPECT_TRUE(device.outputOpen());
    ms += 1;
    EXPECT_EQ(device.Tend(), std::nullopt) << "closed: nothing to do until a sound";
    EXPECT_FALSE(device.outputOpen());

    auto blip = device.CreateSource();
    blip->SetClip({"blip.wav", 0.05f});
    blip->Play();
    EXPECT_FALSE(device.outputPaused()) << "heard, as far as the game can tell";
    EXPECT_FALSE(device.outputOpen()) << "until the loop tends it";
    EXPECT_EQ(device.Tend(), std::nullopt);
    EXPECT_TRUE(device.outputRunning());
    ASSERT_TRUE(EndsWithin(*blip, std::chrono::seconds(3)));  // SDL's dummy output mixes it
    EXPECT_GT(device.audibleMixCalls(), 0);
    EXPECT_TRUE(device.outputPaused());
    EXPECT_TRUE(device.outputRunning()) << "the mixer only asks; the loop pauses";
    EXPECT_EQ(device.Tend(), now() + std::chrono::milliseconds(50));
    EXPECT_FALSE(device.outputRunning());
    const std::int64_t calls = device.mixCalls();

    // Muted voices on the paused output go by the same clock.
    auto once = device.CreateSource();
    once->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});  // 0.5 s
    once->SetMute(true);
    once->Play();
    ms += 20;
    device.Tend();
    EXPECT_TRUE(device.outputOpen());
    ms += 479;
    EXPECT_TRUE(once->isPlaying());
    ms += 1;
    EXPECT_FALSE(once->isPlaying());
    device.Tend();
    EXPECT_FALSE(device.outputOpen());
    EXPECT_EQ(device.mixCalls(), calls) << "paused and closed: SDL called no mixer";
    EXPECT_TRUE(warnings.empty());
}

// The app in the background: every voice keeps its place, muted ones too, and nothing is
// heard until the hold is let go; low memory forgets the clips loaded whole, not what plays.
TEST_F(SdlAudioDeviceTest, HeldVoicesKeepTheirPlaceAndForgottenClipsLoadAgain) {
    std::atomic<std::int64_t> ms{1'000};
    engine::SdlAudioOptions options;
    options.closeAfterMs = 50;
    options.keeper = engine::SdlAudioKeeper::kMainLoop;
    options.clock = [&] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms.load()));
    };
    engine::SdlAudioDevice device(dir.string(), options);
    ASSERT_FALSE(device.silent());
    auto once = device.CreateSource();
    once->SetClip({"music.wav", engine::SdlAudioDevice::kStreamSeconds});  // 0.5 s
    once->SetMute(true);
    once->Play();
    ms += 100;
    device.SetHeld(true);
    EXPECT_TRUE(device.held());
    ms += 5'000;
    EXPECT_TRUE(once->isPlaying()) << "time passed a held voice by";

    auto blip = device.CreateSource();
    blip->SetClip({"blip.wav", 0.05f});
    blip->Play();
    EXPECT_EQ(device.keptClips(), 1u);
    EXPECT_TRUE(device.outputPaused()) << "a sound was heard while held";
    device.Tend();
    ms += 50;
    device.Tend();
    EXPECT_FALSE(device.outputOpen()) << "held, the output closes as when nothing plays";
    device.ReleaseMemory();
    EXPECT_EQ(device.keptClips(), 0u);
    EXPECT_TRUE(blip->isPlaying()) << "what plays keeps its clip";

    blip->Stop();
    device.SetHeld(false);
    ms += 399;
    EXPECT_TRUE(once->isPlaying()) << "it goes on from where it stood";
    ms += 1;
    EXPECT_FALSE(once->isPlaying());
    blip->Play();
    EXPECT_EQ(device.keptClips(), 1u) << "loaded again when next played";
    EXPECT_FALSE(device.outputPaused()) << "heard once the hold is let go";
    EXPECT_TRUE(warnings.empty());
}

// Opened later (as the window game does, once its first frame is up): a sound played before
// waits, held, and is heard from its first sample once the device opens.
TEST_F(SdlAudioDeviceTest, OpenedLaterTheSoundsPlayedBeforeAreHeardWhole) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    const fs::path out = dir / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        engine::SdlAudioOptions options;
        options.openLater = true;
        engine::SdlAudioDevice device(dir.string(), options);
        EXPECT_FALSE(device.silent()) << "not known yet: its sources are the mixer's";
        auto blip = device.CreateSource();
        blip->SetClip({"blip.wav", 0.05f});
        blip->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // 3 times its length
        EXPECT_TRUE(blip->isPlaying()) << "time passed it by before the device opened";
        EXPECT_FALSE(device.outputOpen());
        device.Start();
        EXPECT_TRUE(device.outputOpen());
        EXPECT_FALSE(device.silent());
        EXPECT_TRUE(EndsWithin(*blip, std::chrono::seconds(3)));
        device.Start();  // once only
    }
    unsetenv("SDL_DISKAUDIOFILE");
    const std::vector<std::int16_t> samples = ReadSamples(out);
    const auto first = std::find_if(samples.begin(), samples.end(), [](auto x) { return x != 0; });
    const std::size_t at = static_cast<std::size_t>(first - samples.begin());
    const std::size_t blipFrames = 44100 / 20;
    ASSERT_LE(at + 2 * blipFrames, samples.size());
    for (std::size_t i = 0; i < blipFrames; ++i)
        ASSERT_EQ(samples[at + 2 * i], (i / 50) % 2 ? 800 : -800) << "frame " << i;
    EXPECT_TRUE(warnings.empty());
}

// Without a device found once it opens: one warning then (none before), the voices played
// meanwhile end by the clock and later sources keep game time, as on a silent device.
TEST_F(SdlAudioDeviceTest, OpenedLaterWithoutADeviceTheGameGoesOnSilent) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::SdlAudioOptions options;
    options.openLater = true;
    engine::SdlAudioDevice device(dir.string(), options);
    auto before = device.CreateSource();
    before->SetClip({"blip.wav", 0.05f});
    before->Play();
    EXPECT_TRUE(warnings.empty());
    device.Start();
    EXPECT_TRUE(device.silent());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no audio device"), std::string::npos);
    EXPECT_TRUE(EndsWithin(*before, std::chrono::seconds(3)));
    EXPECT_FALSE(device.outputOpen());
    auto after = device.CreateSource();
    after->SetClip({"blip.wav", 1});
    after->Play();
    EXPECT_TRUE(after->isPlaying());
    after->Advance(1.5f);
    EXPECT_FALSE(after->isPlaying());
    EXPECT_EQ(warnings.size(), 1u);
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
