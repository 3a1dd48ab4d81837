// Sound building blocks: voices mixed into float buffers, a small reverb, and WAV encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kSampleRate = 44100;

double MidiToHz(double note);

// Partials of a voice: frequency ratio, level and how much faster than the fundamental it dies.
struct Partial {
    double ratio;
    double level;
    double decayScale;
};

// A note's sound and shape. `decay` is the time in seconds for the level to fall to 1/e;
// `release` fades the note out over its last seconds so it never ends on a step.
struct Voice {
    std::vector<Partial> partials{{1.0, 1.0, 1.0}};
    double attack = 0.004;
    double decay = 0.3;
    double hold = 0;  // seconds at full level before the decay starts (pads)
    double release = 0.02;
    double glideTo = 0;  // end frequency ratio for a pitch slide, 0 for none
    double glideTime = 0;
    double vibrato = 0;  // depth as a frequency ratio
};

// A float buffer of mono samples. With `loop` set, everything written past the end wraps to
// the start, so a tune's tails fall into its head and the loop point has no seam.
class Track {
public:
    Track(std::size_t samples, bool loop) : data_(samples, 0.0f), loop_(loop) {}
    // Adds one note starting at `start` seconds, lasting `length` seconds.
    void Note(const Voice& voice, double start, double length, double hz, double level);
    // Adds filtered noise: `brightness` 0..1 sets a one-pole low-pass; `decay` as in Voice.
    void Noise(double start, double length, double level, double decay, double brightness,
               std::uint32_t seed);
    // A Schroeder reverb mixed in at `wet`. On a loop it runs over the buffer twice and keeps
    // the second pass, so the tail at the end carries into the start.
    void Reverb(double wet, double roomSize);
    // One-pole low-pass over the whole buffer (loop-aware like Reverb).
    void LowPass(double cutoffHz);
    // Scales to the given peak; a silent buffer is left alone.
    void Normalize(double peak);
    // Fades the first and last `seconds` so a one-shot starts and ends at zero.
    void FadeEdges(double in, double out);

    const std::vector<float>& Samples() const { return data_; }

private:
    void Add(long index, float value);
    std::vector<float> data_;
    bool loop_;
};

// Float samples to 16-bit PCM, rounding and clamping to the valid range.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);

// A complete mono 16-bit 44.1 kHz WAV file.
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples);

// A mono 44.1 kHz IMA ADPCM WAV of exactly these samples, a quarter of the PCM's size: whole
// blocks near 1 KB each, so the length must divide into them; empty when no block size does.
// Each block starts on its sample exactly, so a loop's first sample is the PCM's own.
std::vector<std::uint8_t> EncodeAdpcmWav(const std::vector<std::int16_t>& samples);

}  // namespace assetgen
