// Additive voices, noise, reverb and filters over float buffers; 16-bit WAV output.
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "engine/audio/ImaAdpcm.h"

namespace assetgen {
namespace {

// Synthesises sound in memory and packs it as WAV bytes. Note and Noise mix into a Track's buffer
// through Add, which wraps on a loop and drops out-of-range samples otherwise. Reverb, LowPass,
// Normalize and FadeEdges rewrite the whole buffer in place, so they act on what has been mixed so
// far and anything added later misses them. The floats then go through ToPcm16, and the PCM to
// EncodeWav for plain output or EncodeAdpcmWav for compressed blocks.
constexpr double kPi = std::numbers::pi;
constexpr double kTau = 2.0 * kPi;

// Runs a stateful filter over the buffer; on a loop a first pass settles its state on the
// tune's own end, so the kept second pass starts exactly where the end leaves off.
template <typename Step>
void Process(std::vector<float>& data, bool loop, Step step) {
    if (loop) {
        // This pass drops the results and leaves the samples as they were, so both passes read the
        // same input and only the filter's state moves on.
        for (float s : data)
            step(s);
    }
    for (float& s : data)
        s = step(s);
}

// A delay line fed with its own output through a one-pole low-pass, so each echo is duller than
// the last, and with feedback below 1 also quieter. The length is in samples and must not be zero,
// as the position wraps modulo it.
class Comb {
public:
    Comb(size_t length, float feedback, float damp)
        : buf_(length, 0.0f), fb_(feedback), damp_(damp) {}
    float operator()(float in) {
        const float out = buf_[pos_];
        store_ = out * (1.0f - damp_) + store_ * damp_;
        buf_[pos_] = in + store_ * fb_;
        pos_ = (pos_ + 1) % buf_.size();
        return out;
    }

private:
    std::vector<float> buf_;
    float fb_;
    float damp_;
    float store_ = 0;
    size_t pos_ = 0;
};

// Puts out the delayed value minus the input while half of the delayed value goes round again,
// which smears single echoes into a denser tail.
class AllPass {
public:
    explicit AllPass(size_t length) : buf_(length, 0.0f) {}
    float operator()(float in) {
        const float delayed = buf_[pos_];
        const float out = delayed - in;
        buf_[pos_] = in + delayed * 0.5f;
        pos_ = (pos_ + 1) % buf_.size();
        return out;
    }

private:
    std::vector<float> buf_;
    size_t pos_ = 0;
};

}  // namespace

double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

void Track::Add(long index, float value) {
    const long n = static_cast<long>(data_.size());
    if (loop_) {
        // The % operator keeps the sign of the dividend: on a 100-sample loop index -1 stays -1
        // and needs the extra n to become 99.
        index %= n;
        if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
        return;
    }
    data_[static_cast<size_t>(index)] += value;
}

void Track::Note(const Voice& voice, double start, double length, double hz, double level) {
    const long first = std::lround(start * kSampleRate);
    const long count = std::lround(length * kSampleRate);
    std::vector<double> phase(voice.partials.size(), 0.0);
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Half-cosine ramps shape both ends, and they multiply where a short note makes them
        // overlap. With an attack of zero the comparison fails from the start, so the division is
        // not reached.
        double env = 1.0;
        if (t < voice.attack) env *= 0.5 - 0.5 * std::cos(kPi * t / voice.attack);
        const double left = length - t;
        if (left < voice.release) env *= 0.5 - 0.5 * std::cos(kPi * left / voice.release);
        double f = hz;
        // The slide is even in pitch, not in hertz: with glideTo 2 and glideTime 0.1 the factor is
        // about 1.41 at 0.05 s and stays at 2 from 0.1 s on.
        if (voice.glideTo > 0) f *= std::pow(voice.glideTo, std::min(t / voice.glideTime, 1.0));
        if (voice.vibrato > 0) f *= 1.0 + voice.vibrato * std::sin(kTau * 5.0 * t);
        const double sinceHold = std::max(0.0, t - voice.hold);
        double sum = 0;
        for (size_t k = 0; k < voice.partials.size(); ++k) {
            const Partial& p = voice.partials[k];
            const double pf = f * p.ratio;
            // Leaves out partials from 19845 Hz up, because tones past half the sample rate would
            // fold back as false lower ones.
            if (pf >= kSampleRate * 0.45) continue;
            // Phase is summed sample by sample because f can change at each one; the wave then
            // stays continuous through glides and vibrato.
            phase[k] += kTau * pf / kSampleRate;
            const double d = std::exp(-sinceHold * p.decayScale / voice.decay);
            sum += p.level * d * std::sin(phase[k]);
        }
        Add(first + i, static_cast<float>(sum * env * level));
    }
}

void Track::Noise(double start, double length, double level, double decay, double brightness,
                  std::uint32_t seed) {
    const long first = std::lround(start * kSampleRate);
    const long count = std::lround(length * kSampleRate);
    std::uint32_t state = seed * 2654435761u + 1u;
    double low = 0;
    for (long i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits map to -1 up to just under 1. The low eight are dropped because they
        // repeat soonest in a generator of this kind.
        const double white = static_cast<double>(state >> 8) / (1u << 23) - 1.0;
        low += brightness * (white - low);
        const double t = static_cast<double>(i) / kSampleRate;
        double env = std::exp(-t / decay);
        if (t < 0.001) env *= t / 0.001;
        const double left = length - t;
        if (left < 0.01) env *= left / 0.01;
        Add(first + i, static_cast<float>(low * env * level));
    }
}

// Four parallel combs build the tail and two all-pass stages in series thicken it. The uneven
// lengths, in samples, keep echoes from lining up; a roomSize of 0.5 turns 1116 into 558. Process
// gets the filters by reference, so their state lasts from the settling pass into the kept one.
void Track::Reverb(double wet, double roomSize) {
    const size_t combLengths[] = {1116, 1188, 1277, 1356};
    std::vector<Comb> combs;
    for (size_t len : combLengths) {
        combs.emplace_back(static_cast<size_t>(static_cast<double>(len) * roomSize), 0.84f, 0.25f);
    }
    AllPass a1(556);
    AllPass a2(441);
    const float w = static_cast<float>(wet);
    Process(data_, loop_, [&](float in) {
        float sum = 0;
        for (Comb& c : combs)
            sum += c(in * 0.25f);
        return in + w * a2(a1(sum));
    });
}

void Track::LowPass(double cutoffHz) {
    // The share of the gap to the input closed per sample, about 0.133 for a 1000 Hz cutoff.
    const float a = static_cast<float>(1.0 - std::exp(-kTau * cutoffHz / kSampleRate));
    float y = 0;
    Process(data_, loop_, [&](float in) {
        y += a * (in - y);
        return y;
    });
}

void Track::Normalize(double peak) {
    float most = 0;
    for (float s : data_)
        most = std::max(most, std::abs(s));
    if (most <= 0) return;
    const float scale = static_cast<float>(peak) / most;
    for (float& s : data_)
        s *= scale;
}

void Track::FadeEdges(double in, double out) {
    const long n = static_cast<long>(data_.size());
    // Each fade is capped at the buffer's length, and the two multiply where they overlap. A
    // zero-length fade skips its loop and with it the division.
    const long fadeIn = std::min(n, std::lround(in * kSampleRate));
    const long fadeOut = std::min(n, std::lround(out * kSampleRate));
    for (long i = 0; i < fadeIn; ++i) {
        data_[static_cast<size_t>(i)] *=
            static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeIn));
    }
    for (long i = 0; i < fadeOut; ++i) {
        const double g = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeOut);
        data_[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(g);
    }
}

std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes first because a louder sample would not fit the 16-bit cast. Full scale
        // is symmetric: -1 becomes -32767.
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        out[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return out;
}

namespace {

// A WAV file's bytes, little-endian.
struct WavWriter {
    std::vector<std::uint8_t> out;
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U16(std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Tag(const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    }
};

}  // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(kSampleRate);
    put32(kSampleRate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataBytes);
    for (std::int16_t s : samples)
        put16(static_cast<std::uint16_t>(s));
    return out;
}

std::vector<std::uint8_t> EncodeAdpcmWav(const std::vector<std::int16_t>& samples) {
    namespace ima = engine::ima;
    // Frames a block: one in its header and eight a group of four bytes after it.
    int blockFrames = 0;
    // Tries blocks of 505 to 4089 frames and keeps the size that divides the sample count and lies
    // nearest 1024 bytes. The strict comparison lets the smaller of two equally near sizes win.
    for (int bytes = 256; bytes <= 2048; bytes += 4) {
        const int frames = ima::BlockFrames(1, bytes);
        if (samples.size() % static_cast<std::size_t>(frames) != 0) continue;
        if (blockFrames == 0 ||
            std::abs(bytes - 1024) < std::abs(ima::BlockBytes(1, blockFrames) - 1024))
            blockFrames = frames;
    }
    // Zero divides by any block size, so empty input needs its own test.
    if (samples.empty() || blockFrames == 0) return {};
    const int blockBytes = ima::BlockBytes(1, blockFrames);
    const std::size_t blocks = samples.size() / static_cast<std::size_t>(blockFrames);
    const auto dataBytes =
        static_cast<std::uint32_t>(blocks * static_cast<std::size_t>(blockBytes));

    WavWriter w;
    w.out.reserve(60 + dataBytes);
    w.Tag("RIFF");
    // The bytes after this field: the WAVE tag, the format chunk, the fact chunk, the data header
    // and the blocks.
    w.U32(4 + 28 + 12 + 8 + dataBytes);
    w.Tag("WAVE");
    w.Tag("fmt ");
    w.U32(20);
    w.U16(ima::kFormatTag);
    w.U16(1);  // mono
    w.U32(kSampleRate);
    w.U32(static_cast<std::uint32_t>(kSampleRate) * static_cast<std::uint32_t>(blockBytes) /
          static_cast<std::uint32_t>(blockFrames));
    w.U16(static_cast<std::uint16_t>(blockBytes));
    w.U16(4);  // bits a sample
    w.U16(2);  // extra format bytes
    w.U16(static_cast<std::uint16_t>(blockFrames));
    w.Tag("fact");
    w.U32(4);
    w.U32(static_cast<std::uint32_t>(samples.size()));
    w.Tag("data");
    w.U32(dataBytes);

    // Each nibble is the one whose decoded sample lands nearest the PCM's. The step index runs
    // on from block to block; the first block starts from the index that serves it best.
    std::vector<std::uint8_t> nibbles(static_cast<std::size_t>(blockFrames));
    auto encodeBlock = [&](std::size_t at, int index) {
        // Starts from the block's exact first sample, as the header will give it. The state
        // follows the decoded values, not the PCM, so each choice makes up for earlier error
        // instead of letting it pile up. Returns the summed squared error and the final step
        // index.
        ima::Channel state{samples[at], index};
        long long squares = 0;
        for (int i = 1; i < blockFrames; ++i) {
            const int target = samples[at + static_cast<std::size_t>(i)];
            int best = 0, bestError = 1 << 30;
            for (int nibble = 0; nibble < 16; ++nibble) {
                ima::Channel trial = state;
                const int error = std::abs(trial.Step(nibble) - target);
                if (error < bestError) {
                    best = nibble;
                    bestError = error;
                }
            }
            state.Step(best);
            nibbles[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(best);
            squares += static_cast<long long>(bestError) * bestError;
        }
        return std::pair{squares, state.index};
    };
    int index = 0;
    long long fewest = -1;
    // Encodes the first block once per possible index, the lowest winning a tie. The nibbles left
    // behind belong to the last trial, so the writing loop encodes this block again.
    for (int first = 0; first <= ima::kMaxIndex; ++first) {
        const long long squares = encodeBlock(0, first).first;
        if (fewest < 0 || squares < fewest) {
            fewest = squares;
            index = first;
        }
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t at = b * static_cast<std::size_t>(blockFrames);
        w.U16(static_cast<std::uint16_t>(samples[at]));
        w.out.push_back(static_cast<std::uint8_t>(index));
        w.out.push_back(0);
        const int next = encodeBlock(at, index).second;
        for (int i = 1; i < blockFrames; i += 2) {
            const auto low = nibbles[static_cast<std::size_t>(i)];
            // blockFrames is odd, so the frames after the header's pair up and i + 1 stays in
            // range. The earlier sample takes the low nibble.
            const auto high = nibbles[static_cast<std::size_t>(i) + 1];
            w.out.push_back(static_cast<std::uint8_t>(low | (high << 4)));
        }
        index = next;
    }
    return w.out;
}

}  // namespace assetgen
