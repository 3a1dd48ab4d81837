// The mixer without an output: frames pulled by hand from clips and fake streams, mixing,
// volumes, ends and rounds, muted voices keeping time, what Stop hands back, failing sources.
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace engine;

namespace {

using Samples = std::vector<std::int16_t>;

std::shared_ptr<const PcmClip> Clip(Samples samples, int channels = 1) {
    auto c = std::make_shared<PcmClip>();
    c->samples = std::move(samples);
    c->channels = channels;
    return c;
}

// 1, 2, 3, ... `frames`, mono.
Samples Count(int frames) {
    Samples s;
    for (int i = 1; i <= frames; ++i)
        s.push_back(static_cast<std::int16_t>(i));
    return s;
}

// A loud sweep that starts away from zero: a gain's rounding shows in every sample.
Samples Sweep(std::size_t frames) {
    Samples s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i);
        s[i] = static_cast<std::int16_t>(30000 * std::sin(0.4 + t * 0.01 * (1 + t / 2000)));
    }
    return s;
}

// Samples given in pieces of at most `piece` frames, as a file is read. `failAt`: from that
// frame on the source gives nothing; `cutAt`: the source ends there, short of its length.
class FakeStream : public SampleStream {
public:
    struct Counters {
        int reads = 0;
        bool gone = false;
    };
    FakeStream(Samples samples, int channels, std::size_t piece,
               std::shared_ptr<Counters> counters = std::make_shared<Counters>())
        : samples_(std::move(samples)), channels_(channels), piece_(piece), counters_(counters) {}
    ~FakeStream() override { counters_->gone = true; }

    std::int64_t failAt = -1;
    std::int64_t cutAt = -1;

    int channels() const override { return channels_; }
    std::int64_t frames() const override {
        return static_cast<std::int64_t>(samples_.size()) / channels_;
    }
    std::size_t Read(std::size_t want, const std::int16_t*& data) override {
        ++counters_->reads;
        if (failAt >= 0 && position_ >= failAt) return 0;
        const std::int64_t end = cutAt >= 0 ? cutAt : frames();
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(
            {static_cast<std::int64_t>(want), static_cast<std::int64_t>(piece_), end - position_}));
        data = samples_.data() + position_ * channels_;
        position_ += static_cast<std::int64_t>(n);
        if (position_ == end) position_ = frames();  // a cut source ends its round there
        return n;
    }

private:
    Samples samples_;
    int channels_;
    std::size_t piece_;
    std::shared_ptr<Counters> counters_;
};

// `frames` stereo frames of the mix.
Samples Pull(Mixer& mixer, std::size_t frames, int* heard = nullptr) {
    Samples out(frames * 2, 777);  // anything not written shows
    const int h = mixer.Mix(out.data(), frames);
    if (heard != nullptr) *heard = h;
    return out;
}

// The left channel of stereo frames.
Samples Left(const Samples& stereo) {
    Samples l;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        l.push_back(stereo[i]);
    return l;
}

TEST(MixerTest, VoicesAddAtTheirVolumesIntoBothChannelsAndClampAt16Bits) {
    Mixer mixer;
    const Mixer::VoiceId mono = mixer.AddVoice(), stereo = mixer.AddVoice();
    (void)mixer.Play(mono, Clip(Samples(4, 1000)), false, 0.5f);
    (void)mixer.Play(stereo, Clip({2000, -2000, 2000, -2000, 2000, -2000, 2000, -2000}, 2), false,
                     1.0f);
    int heard = 0;
    EXPECT_EQ(Pull(mixer, 4, &heard),
              (Samples{2500, -1500, 2500, -1500, 2500, -1500, 2500, -1500}));
    EXPECT_EQ(heard, 2);

    // Two loud voices overflow 16 bits: clamped, not wrapped round.
    for (const std::int16_t loud : {30000, -30000}) {
        SCOPED_TRACE(loud);
        (void)mixer.Play(mono, Clip(Samples(2, loud)), false, 1.0f);
        (void)mixer.Play(stereo, Clip(Samples(4, loud), 2), false, 1.0f);
        EXPECT_EQ(Pull(mixer, 2), Samples(4, loud > 0 ? 32767 : -32768));
    }
    // A volume above 1 on a voice alone still goes through the clamping mix.
    (void)mixer.Play(mono, Clip(Samples(2, 20000)), false, 2.0f);
    EXPECT_EQ(Pull(mixer, 2), Samples(4, 32767));
}

// One voice heard goes straight to the output; with a second one (here silence) the float mix
// does the work. Both give the same samples whatever the channels, volume or reader, and a voice
// alone at full volume is its clip's own samples.
TEST(MixerTest, OneVoiceAloneSoundsAsItDoesInTheFullMix) {
    constexpr std::size_t kFrames = 1000;
    const Samples mono = Sweep(kFrames);
    Samples stereo(2 * kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        stereo[2 * i] = mono[i];
        stereo[2 * i + 1] = static_cast<std::int16_t>(-mono[i] / 2);
    }
    struct Case {
        int channels;
        bool stream;
        float volume;
    };
    const Case cases[] = {{1, false, 1.0f}, {1, false, 0.6f}, {2, false, 0.6f},
                          {1, true, 0.6f},  {2, true, 1.0f},  {2, false, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + (c.stream ? " streamed" : " whole") + " at " +
                     std::to_string(c.volume));
        const Samples& clip = c.channels == 1 ? mono : stereo;
        auto play = [&](bool withHush) {
            Mixer mixer;
            const Mixer::VoiceId hush = mixer.AddVoice(), v = mixer.AddVoice();
            if (withHush) (void)mixer.Play(hush, Clip(Samples(10, 0)), true, 1.0f);
            if (c.stream) {
                (void)mixer.Play(v, std::make_unique<FakeStream>(clip, c.channels, 300), false,
                                 c.volume);
            } else {
                (void)mixer.Play(v, Clip(clip, c.channels), false, c.volume);
            }
            Samples out;
            for (int call = 0; call < 3; ++call) {  // 1200 frames: past the end, in three calls
                const Samples part = Pull(mixer, 400);
                out.insert(out.end(), part.begin(), part.end());
            }
            return out;
        };
        const Samples alone = play(false), mixed = play(true);
        for (std::size_t i = 0; i < 2 * kFrames; ++i) {
            ASSERT_EQ(alone[i], mixed[i]) << "sample " << i;
            const std::size_t ch = static_cast<std::size_t>(c.channels);
            const int own = clip[i / 2 * ch + (ch == 2 ? i % 2 : 0)];
            ASSERT_NEAR(alone[i], own * c.volume, 1.0) << "sample " << i;
        }
        EXPECT_EQ(alone.size(), 2400u);
        for (std::size_t i = 2 * kFrames; i < alone.size(); ++i)
            ASSERT_EQ(alone[i], 0) << "nothing after its end, sample " << i;
    }
}

// A clip or a stream, pulled a few frames at a time: it ends at its last frame, or goes round.
TEST(MixerTest, ClipsAndStreamsEndAtTheirLastFrameOrGoRound) {
    for (const bool stream : {false, true}) {
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(std::string(stream ? "stream" : "clip") + (loop ? " looping" : ""));
            Mixer mixer;
            const Mixer::VoiceId v = mixer.AddVoice();
            if (stream) {
                (void)mixer.Play(v, std::make_unique<FakeStream>(Count(5), 1, 2), loop, 1.0f);
            } else {
                (void)mixer.Play(v, Clip(Count(5)), loop, 1.0f);
            }
            EXPECT_EQ(mixer.streamingVoices(), stream ? 1 : 0);
            Samples heard;
            for (const std::size_t n : {3, 4, 5}) {
                const Samples part = Left(Pull(mixer, n));
                heard.insert(heard.end(), part.begin(), part.end());
            }
            const Samples expected = loop ? Samples{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}
                                          : Samples{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0};
            EXPECT_EQ(heard, expected);
            EXPECT_EQ(mixer.playing(v), loop);
            EXPECT_EQ(mixer.AnyAudible(), loop);
            if (!loop) {
                int count = -1;
                EXPECT_EQ(Pull(mixer, 3, &count), Samples(6, 0));
                EXPECT_EQ(count, 0);
            }
        }
    }
}

// Whatever a voice plays is handed back when it stops, plays something else or goes, never
// dropped inside the mixer: the caller frees it once its lock is let go.
TEST(MixerTest, StopPlayAndRemoveHandBackWhatTheVoicePlayed) {
    Mixer mixer;
    const Mixer::VoiceId v = mixer.AddVoice();
    auto clip = Clip(Count(100));
    (void)mixer.Play(v, clip, true, 1.0f);
    Pull(mixer, 10);
    {
        Mixer::Released gone = mixer.Stop(v);
        EXPECT_EQ(gone.clip, clip);
        EXPECT_EQ(clip.use_count(), 2) << "only here and in what was handed back";
    }
    EXPECT_FALSE(mixer.playing(v));
    EXPECT_EQ(Pull(mixer, 4), Samples(8, 0)) << "stopped while playing: silence at once";

    auto counters = std::make_shared<FakeStream::Counters>();
    (void)mixer.Play(v, std::make_unique<FakeStream>(Count(100), 1, 50, counters), true, 1.0f);
    Pull(mixer, 10);
    {
        Mixer::Released old = mixer.Play(v, clip, false, 1.0f);
        EXPECT_NE(old.stream, nullptr);
        EXPECT_FALSE(counters->gone) << "the stream closes only when the caller drops it";
    }
    EXPECT_TRUE(counters->gone);
    EXPECT_EQ(Left(Pull(mixer, 2)), (Samples{1, 2})) << "the new clip from its first frame";

    const Mixer::VoiceId other = mixer.AddVoice();
    {
        Mixer::Released gone = mixer.RemoveVoice(v);
        EXPECT_EQ(gone.clip, clip);
    }
    EXPECT_EQ(clip.use_count(), 1);
    EXPECT_FALSE(mixer.playing(other)) << "the voices left are untouched";
    EXPECT_THROW((void)mixer.Stop(v), std::logic_error) << "a voice gone is a bug, not a no-op";
    EXPECT_THROW(mixer.SetGain(12345, 1.0f), std::logic_error);
    // Nothing to play stops the voice.
    (void)mixer.Play(other, std::shared_ptr<const PcmClip>(), true, 1.0f);
    EXPECT_FALSE(mixer.playing(other));
}

// A source that gives nothing stops its voice, looping or not, rather than being asked again
// and again while the output waits; one that ends short of its length ends its round there.
TEST(MixerTest, AFailingStreamStopsItsVoiceAndAShortOneEndsItsRoundEarly) {
    Mixer mixer;
    const Mixer::VoiceId failing = mixer.AddVoice();
    auto counters = std::make_shared<FakeStream::Counters>();
    auto stream = std::make_unique<FakeStream>(Count(20), 1, 3, counters);
    stream->failAt = 6;
    (void)mixer.Play(failing, std::move(stream), true, 1.0f);
    int heard = 0;
    EXPECT_EQ(Left(Pull(mixer, 10, &heard)), (Samples{1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(mixer.playing(failing));
    EXPECT_EQ(mixer.streamingVoices(), 0);
    const int reads = counters->reads;
    Pull(mixer, 10);
    EXPECT_EQ(counters->reads, reads) << "a stopped voice is not read";

    const Mixer::VoiceId cut = mixer.AddVoice();
    stream = std::make_unique<FakeStream>(Count(10), 1, 4);
    stream->cutAt = 3;
    (void)mixer.Play(cut, std::move(stream), true, 1.0f);
    EXPECT_EQ(Left(Pull(mixer, 8)), (Samples{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_TRUE(mixer.playing(cut));
}

// Muted voices (gain 0) are neither read nor heard, yet move on with the output, and Skip moves
// every voice on by the time an output did not play: round again, or ended.
TEST(MixerTest, MutedVoicesAndSkippedTimeMoveVoicesOnUnread) {
    Mixer mixer;
    const Mixer::VoiceId v = mixer.AddVoice();
    (void)mixer.Play(v, Clip(Count(5)), true, 0.0f);
    EXPECT_FALSE(mixer.AnyAudible());
    int heard = -1;
    EXPECT_EQ(Pull(mixer, 3, &heard), Samples(6, 0));
    EXPECT_EQ(heard, 0);
    mixer.SetGain(v, 1.0f);
    EXPECT_TRUE(mixer.AnyAudible());
    EXPECT_EQ(Left(Pull(mixer, 4)), (Samples{4, 5, 1, 2})) << "heard from where it got to";

    struct Case {
        bool stream;
        bool loop;
        std::int64_t skip;
        bool playing;
        std::int16_t next;  // the next frame heard
    };
    const Case cases[] = {
        {false, true, 12, true, 3}, {false, false, 4, true, 5}, {false, false, 5, false, 0},
        {true, true, 12, true, 3},  {true, false, 4, true, 5},  {true, false, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stream ? "stream" : "clip") + (c.loop ? " looping" : "") +
                     " skipped " + std::to_string(c.skip));
        auto counters = std::make_shared<FakeStream::Counters>();
        if (c.stream) {
            (void)mixer.Play(v, std::make_unique<FakeStream>(Count(5), 1, 5, counters), c.loop,
                             1.0f);
        } else {
            (void)mixer.Play(v, Clip(Count(5)), c.loop, 1.0f);
        }
        mixer.Skip(c.skip);
        EXPECT_EQ(counters->reads, 0) << "skipped, not read";
        EXPECT_EQ(mixer.playing(v), c.playing);
        EXPECT_EQ(Left(Pull(mixer, 1))[0], c.next);
    }
}

}  // namespace
