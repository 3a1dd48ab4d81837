// The mixer: voices playing clips held in memory or streams read as they play, summed into
// 16-bit stereo at their gains. Pure code: the output device calls it and keeps its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// 16-bit PCM at the output rate, interleaved, one or two channels.
struct PcmClip {
    std::vector<std::int16_t> samples;
    int channels = 1;
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// A sound read in pieces as it plays (the music, from its file), at the output rate, one or two
// channels. Its place moves on as it is read; Seek moves it without reading.
class SampleStream {
public:
    virtual ~SampleStream() = default;

    virtual int channels() const = 0;
    // Frames in one round.
    virtual std::int64_t frames() const = 0;
    // Up to `want` frames from position() on (fewer at the end of a piece or of the round),
    // moving position() past them, or to frames() where the source ends before its length said.
    // `data` points at them until the next Read. 0: the source gave nothing (it failed).
    virtual std::size_t Read(std::size_t want, const std::int16_t*& data) = 0;

    std::int64_t position() const { return position_; }
    // Cheap: the source is read from there next time.
    void Seek(std::int64_t frame) { position_ = frame; }

protected:
    std::int64_t position_ = 0;
};

// Not thread-safe: the device calls it under its own lock, from the game and from its output.
// Nothing here frees a clip or closes a stream; what a voice lets go of is handed back as
// Released for the caller to drop once that lock is let go.
class Mixer {
public:
    // A voice by number; a number the mixer does not know is a bug and throws std::logic_error.
    using VoiceId = std::uint32_t;

    // What a voice played before: dropping it may free a clip or close a file.
    struct [[nodiscard]] Released {
        std::shared_ptr<const PcmClip> clip;
        std::unique_ptr<SampleStream> stream;
    };

    // A new voice, stopped.
    VoiceId AddVoice();
    Released RemoveVoice(VoiceId id);
    // Plays from the first frame at `gain` (0: unheard, yet moving on); nullptr stops.
    Released Play(VoiceId id, std::shared_ptr<const PcmClip> clip, bool loop, float gain);
    Released Play(VoiceId id, std::unique_ptr<SampleStream> stream, bool loop, float gain);
    Released Stop(VoiceId id);
    void SetGain(VoiceId id, float gain);
    // True from Play until Stop, the end of a clip that does not loop, or a failing stream.
    bool playing(VoiceId id) const;

    // Writes the next `frames` stereo frames of every playing voice into `out`, clamped to 16
    // bits; muted voices move on unread. Returns how many voices were heard (0: `out` is
    // silence). One voice at a gain of at most 1 gives exactly what the full mix would.
    int Mix(std::int16_t* out, std::size_t frames);
    // Moves every playing voice on by `frames` unread: the time an output did not play.
    void Skip(std::int64_t frames);
    // Some voice is playing at a gain above 0.
    bool AnyAudible() const;
    // Voices playing a stream.
    int streamingVoices() const;

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const PcmClip> clip;
        std::unique_ptr<SampleStream> stream;
        std::size_t position = 0;  // frames into the clip
        bool loop = false;
        float gain = 1;
        bool playing = false;
    };
    Voice& Find(VoiceId id);
    const Voice& Find(VoiceId id) const;
    static Released Take(Voice& v);
    static void Skip(Voice& v, std::int64_t frames);

    std::vector<Voice> voices_;
    VoiceId next_ = 1;
    std::vector<float> mix_;  // scratch for the full mix
};

}  // namespace engine
