// IMA ADPCM as WAV files hold it: four bits a sample, blocks that each start from a whole
// sample. The asset tool encodes the music with it and the mixer decodes it as it plays; both
// step exactly as SDL's own WAV reader does, so every reader hears the same samples.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine::ima {

inline constexpr std::uint16_t kFormatTag = 0x11;
inline constexpr int kMaxIndex = 88;

inline constexpr int kSteps[kMaxIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

inline constexpr int kIndexMoves[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// What each nibble does at each step index: the change to the sample, in the format's own
// shifts and adds (a product would keep bits the format drops), and the next index. Looked up,
// not worked out, as the music decodes thousands of samples a buffer.
struct StepTables {
    int delta[kMaxIndex + 1][16];
    std::uint8_t next[kMaxIndex + 1][16];
};

constexpr StepTables MakeStepTables() {
    StepTables t{};
    for (int index = 0; index <= kMaxIndex; ++index) {
        const int step = kSteps[index];
        for (int nibble = 0; nibble < 16; ++nibble) {
            int delta = step >> 3;
            if (nibble & 4) delta += step;
            if (nibble & 2) delta += step >> 1;
            if (nibble & 1) delta += step >> 2;
            t.delta[index][nibble] = (nibble & 8) ? -delta : delta;
            t.next[index][nibble] =
                static_cast<std::uint8_t>(std::clamp(index + kIndexMoves[nibble], 0, kMaxIndex));
        }
    }
    return t;
}

inline constexpr StepTables kStepTables = MakeStepTables();

// One channel's decoder: the last sample and the step index.
struct Channel {
    int sample = 0;
    int index = 0;

    // The sample `nibble` makes from here; moves on to it.
    int Step(int nibble) {
        sample = std::clamp(sample + kStepTables.delta[index][nibble], -32768, 32767);
        index = kStepTables.next[index][nibble];
        return sample;
    }
};

// Bytes of a block holding `frames` frames (one in the header, eight a four-byte group after).
constexpr int BlockBytes(int channels, int frames) {
    return channels * (4 + (frames - 1) / 8 * 4);
}
// Frames a block of `bytes` holds; 0 when no layout has that size.
constexpr int BlockFrames(int channels, int bytes) {
    if (channels <= 0 || bytes % (4 * channels) != 0 || bytes <= 4 * channels) return 0;
    return (bytes / channels - 4) * 2 + 1;
}

// Decodes one whole block of `frames` frames of interleaved `channels` (1 or 2) into `out`.
inline void DecodeBlock(const std::uint8_t* block, int channels, int frames, std::int16_t* out) {
    Channel state[2];
    for (int c = 0; c < channels; ++c) {
        const std::uint8_t* h = block + 4 * c;
        state[c].sample = static_cast<std::int16_t>(h[0] | (h[1] << 8));
        state[c].index = std::clamp(static_cast<int>(static_cast<std::int8_t>(h[2])), 0, kMaxIndex);
        out[c] = static_cast<std::int16_t>(state[c].sample);
    }
    const std::uint8_t* p = block + 4 * channels;
    for (int f = 1; f < frames; f += 8) {
        const int n = std::min(8, frames - f);
        for (int c = 0; c < channels; ++c, p += 4) {
            for (int i = 0; i < n; ++i) {
                const int nibble = (i & 1) ? p[i / 2] >> 4 : p[i / 2] & 15;
                out[(f + i) * channels + c] = static_cast<std::int16_t>(state[c].Step(nibble));
            }
        }
    }
}

}  // namespace engine::ima
