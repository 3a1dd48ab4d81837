// The mixer's voices, its one-voice path straight to the output and its float mix.
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {
namespace {

// Adds `frames` frames of `src` (1 or 2 channels) into the stereo float mix.
void AddInto(float* mix, const std::int16_t* src, std::size_t frames, int channels, float gain) {
    const float k = gain / 32768.0f;
    if (channels == 2) {
        for (std::size_t i = 0; i < frames * 2; ++i)
            mix[i] += static_cast<float>(src[i]) * k;
    } else {
        for (std::size_t i = 0; i < frames; ++i) {
            const float v = static_cast<float>(src[i]) * k;
            mix[2 * i] += v;
            mix[2 * i + 1] += v;
        }
    }
}

// The mix's float to a 16-bit sample: unit gain gives the clip's own sample back.
std::int16_t ToSample(float v) {
    return static_cast<std::int16_t>(std::clamp(v * 32768.0f, -32768.0f, 32767.0f));
}

// Writes `frames` frames of `src` at `gain` (at most 1: nothing to clip) straight into the
// stereo output, the same samples the float mix makes of one voice.
void PutInto(std::int16_t* out, const std::int16_t* src, std::size_t frames, int channels,
             float gain) {
    if (gain >= 1) {
        if (channels == 2) {
            std::memcpy(out, src, frames * 4);
        } else {
            for (std::size_t i = 0; i < frames; ++i)
                out[2 * i] = out[2 * i + 1] = src[i];
        }
        return;
    }
    const float k = gain / 32768.0f;
    if (channels == 2) {
        for (std::size_t i = 0; i < frames * 2; ++i)
            out[i] = static_cast<std::int16_t>(static_cast<float>(src[i]) * k * 32768.0f);
    } else {
        for (std::size_t i = 0; i < frames; ++i)
            out[2 * i] = out[2 * i + 1] =
                static_cast<std::int16_t>(static_cast<float>(src[i]) * k * 32768.0f);
    }
}

// Plays up to `frames` frames of a voice through `put(at, samples, n, channels)`, moving it on
// (round again, or stopped at its end); the frames it gave, fewer if it ended.
template <typename Voice, typename Put>
std::size_t Pull(Voice& v, std::size_t frames, Put&& put) {
    std::size_t done = 0;
    while (done < frames && v.playing) {
        const std::size_t want = frames - done;
        if (v.clip != nullptr) {
            const PcmClip& c = *v.clip;
            const std::size_t n = std::min(want, c.frames() - std::min(v.position, c.frames()));
            put(done, c.samples.data() + v.position * static_cast<std::size_t>(c.channels), n,
                c.channels);
            v.position += n;
            done += n;
            if (v.position >= c.frames()) {
                v.position = 0;
                if (!v.loop || c.frames() == 0) v.playing = false;
            }
        } else if (v.stream != nullptr) {
            SampleStream& s = *v.stream;
            if (s.position() >= s.frames()) {
                // The end: round again, or stop (a stream without one whole frame stops too).
                if (v.loop && s.frames() > 0) {
                    s.Seek(0);
                } else {
                    v.playing = false;
                }
                continue;
            }
            const std::int16_t* data = nullptr;
            const std::size_t got = s.Read(want, data);
            if (got == 0) {
                // The source gave nothing: going round again would only read nothing again,
                // with the output waiting.
                v.playing = false;
                continue;
            }
            put(done, data, got, s.channels());
            done += got;
        } else {
            v.playing = false;
        }
    }
    return done;
}

}  // namespace

Mixer::VoiceId Mixer::AddVoice() {
    Voice v;
    v.id = next_++;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

Mixer::Released Mixer::RemoveVoice(VoiceId id) {
    Released gone = Take(Find(id));
    // What is erased holds nothing now, and the voices after it only move down.
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
    return gone;
}

Mixer::Released Mixer::Play(VoiceId id, std::shared_ptr<const PcmClip> clip, bool loop,
                            float gain) {
    Voice& v = Find(id);
    Released old = Take(v);
    v.playing = clip != nullptr;
    v.clip = std::move(clip);
    v.position = 0;
    v.loop = loop;
    v.gain = gain;
    return old;
}

Mixer::Released Mixer::Play(VoiceId id, std::unique_ptr<SampleStream> stream, bool loop,
                            float gain) {
    Voice& v = Find(id);
    Released old = Take(v);
    v.playing = stream != nullptr;
    v.stream = std::move(stream);
    v.position = 0;
    v.loop = loop;
    v.gain = gain;
    return old;
}

Mixer::Released Mixer::Stop(VoiceId id) {
    return Take(Find(id));
}

void Mixer::SetGain(VoiceId id, float gain) {
    Find(id).gain = gain;
}

bool Mixer::playing(VoiceId id) const {
    return Find(id).playing;
}

int Mixer::Mix(std::int16_t* out, std::size_t frames) {
    Voice* only = nullptr;
    int heard = 0;
    for (Voice& v : voices_) {
        if (!v.playing) continue;
        if (v.gain <= 0) {
            // Muted: keeps its time without being read or mixed.
            Skip(v, static_cast<std::int64_t>(frames));
            continue;
        }
        ++heard;
        only = &v;
    }
    if (heard == 1 && only->gain <= 1) {
        // The music alone, most of the time: one voice at most at unit gain cannot clip, so it
        // goes straight into the output in one pass.
        const float gain = only->gain;
        const std::size_t done = Pull(
            *only, frames, [&](std::size_t at, const std::int16_t* src, std::size_t n, int ch) {
                PutInto(out + at * 2, src, n, ch, gain);
            });
        std::memset(out + done * 2, 0, (frames - done) * 4);
    } else if (heard > 0) {
        mix_.assign(frames * 2, 0.0f);
        for (Voice& v : voices_) {
            if (!v.playing || v.gain <= 0) continue;
            Pull(v, frames, [&](std::size_t at, const std::int16_t* src, std::size_t n, int ch) {
                AddInto(mix_.data() + at * 2, src, n, ch, v.gain);
            });
        }
        for (std::size_t i = 0; i < frames * 2; ++i)
            out[i] = ToSample(mix_[i]);
    } else {
        std::memset(out, 0, frames * 4);
    }
    return heard;
}

void Mixer::Skip(std::int64_t frames) {
    for (Voice& v : voices_)
        if (v.playing) Skip(v, frames);
}

bool Mixer::AnyAudible() const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const Voice& v) { return v.playing && v.gain > 0; });
}

int Mixer::streamingVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) {
        return v.stream != nullptr && v.playing;
    }));
}

Mixer::Voice& Mixer::Find(VoiceId id) {
    return const_cast<Voice&>(std::as_const(*this).Find(id));
}

const Mixer::Voice& Mixer::Find(VoiceId id) const {
    const auto it =
        std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    if (it == voices_.end()) throw std::logic_error("no voice " + std::to_string(id));
    return *it;
}

Mixer::Released Mixer::Take(Voice& v) {
    v.playing = false;
    return Released{std::move(v.clip), std::move(v.stream)};
}

void Mixer::Skip(Voice& v, std::int64_t frames) {
    if (v.clip != nullptr) {
        const auto total = static_cast<std::int64_t>(v.clip->frames());
        const std::int64_t at = static_cast<std::int64_t>(v.position) + frames;
        if (at < total) {
            v.position = static_cast<std::size_t>(at);
        } else if (v.loop && total > 0) {
            v.position = static_cast<std::size_t>(at % total);
        } else {
            v.position = 0;
            v.playing = false;
        }
    } else if (v.stream != nullptr) {
        // Only the place moves: the source is read from there when the voice is heard again.
        SampleStream& s = *v.stream;
        std::int64_t at = s.position() + frames;
        if (at >= s.frames()) {
            if (!v.loop || s.frames() <= 0) {
                v.playing = false;
                return;
            }
            at %= s.frames();
        }
        s.Seek(at);
    } else {
        v.playing = false;
    }
}

}  // namespace engine
