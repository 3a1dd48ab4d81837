// Effect designs (clicks, plops, chimes, rising combo tones) and the looping background tune.
#include "tools/assetgen/Sounds.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/assetgen/Synth.h"

namespace assetgen {
namespace {

// Bell, Marimba and Pluck each return a fresh Voice by value, so a caller can change its fields
// without touching other sounds; SynthesizeTune does so for its bass, lead and sparkle.
Voice Bell(double decay) {
    Voice v;
    v.partials = {{1.0, 1.0, 1.0}, {2.0, 0.32, 1.8}, {3.0, 0.1, 2.6}, {4.18, 0.05, 4.0}};
    v.attack = 0.003;
    v.decay = decay;
    return v;
}

Voice Marimba(double decay) {
    Voice v;
    v.partials = {{1.0, 1.0, 1.0}, {4.0, 0.22, 5.0}, {9.9, 0.04, 9.0}};
    v.attack = 0.002;
    v.decay = decay;
    return v;
}

Voice Pluck(double decay) {
    Voice v;
    v.partials = {{1.0, 1.0, 1.0}, {2.0, 0.15, 2.0}};
    v.attack = 0.002;
    v.decay = decay;
    return v;
}

Voice Glide(double toRatio, double time, double decay) {
    Voice v = Pluck(decay);
    v.glideTo = toRatio;
    v.glideTime = time;
    return v;
}

// Rounds to the nearest sample, so a product that floating point leaves just under a whole number
// does not lose one. The length must not be negative, since the result is unsigned.
size_t SampleCount(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kSampleRate));
}

// Notes of an arpeggio `step` seconds apart, each ringing to the end of the clip.
void Arpeggio(Track& mix, const Voice& voice, double seconds, double start, double step,
              const std::vector<double>& notes, double level) {
    for (size_t i = 0; i < notes.size(); ++i) {
        const double at = start + step * static_cast<double>(i);
        // Start times rise with i, so once one note falls at or past the end the rest would too.
        // With a step of 0.09 in a 0.2 s clip, notes start at 0, 0.09 and 0.18, and a fourth at
        // 0.27 is dropped.
        if (at >= seconds) break;
        mix.Note(voice, at, seconds - at, MidiToHz(notes[i]), level);
    }
}

// Rising praise: each step up the ladder is higher and fuller.
void Praise(Track& mix, double seconds, int rank) {
    // The rank indexes this table unchecked and must be 0 to 3, as Design passes it. Records are
    // synthesised on several threads at once; C++ initialises a function's static once, and it is
    // only read afterwards.
    static const std::vector<std::vector<double>> kChords = {
        {72, 76}, {72, 76, 79}, {76, 79, 84}, {72, 76, 79, 84, 88, 91}};
    const auto& notes = kChords[static_cast<size_t>(rank)];
    // The top rank has six notes, so it steps faster: its last note starts at 0.275 s, where the
    // usual step would put it at 0.375 s.
    const double step = rank == 3 ? 0.055 : 0.075;
    Arpeggio(mix, Bell(0.35 + 0.05 * rank), seconds, 0.0, step, notes, 0.5);
    if (rank >= 2) mix.Noise(0.05, seconds - 0.05, 0.05, 0.25, 0.9, 3 + rank);
    mix.Reverb(0.35, 1.0);
}

// Matches the use exactly, case and spelling included. A string no branch knows gets the single
// pluck at the end, so every record yields a sound. The levels here balance the parts of one
// effect against each other; SynthesizeEffect sets the final peak afterwards.
void Design(Track& mix, const std::string& use, double seconds) {
    if (use == "ButtonClick") {
        mix.Note(Pluck(0.018), 0, seconds, 1320, 0.6);
        mix.Note(Pluck(0.008), 0, seconds, 2640, 0.15);
        mix.Noise(0, 0.01, 0.15, 0.002, 0.5, 1);
    } else if (use == "StartGame") {
        Arpeggio(mix, Bell(0.35), seconds, 0.0, 0.09, {67, 72, 76, 79}, 0.5);
        mix.Reverb(0.35, 1.0);
    } else if (use == "Drag") {
        mix.Note(Glide(1.5, 0.08, 0.05), 0, seconds, 420, 0.6);
        mix.Noise(0, seconds, 0.06, 0.04, 0.2, 2);
    } else if (use == "Place") {
        mix.Noise(0, 0.012, 0.35, 0.003, 0.6, 4);
        mix.Note(Glide(0.5, 0.04, 0.045), 0, seconds, 520, 0.8);
        mix.Note(Pluck(0.03), 0.004, seconds - 0.004, 880, 0.25);
    } else if (use == "DestroyLine") {
        Arpeggio(mix, Marimba(0.18), seconds, 0.0, 0.05, {84, 88, 91, 96}, 0.45);
        mix.Noise(0.02, seconds - 0.02, 0.06, 0.15, 0.95, 5);
        mix.Reverb(0.3, 0.9);
    } else if (use == "Finish") {
        Arpeggio(mix, Bell(0.5), seconds, 0.0, 0.11, {72, 76, 79, 84, 88}, 0.45);
        // The low chord enters at 0.46 s, just after the fifth arpeggio note at 4 x 0.11 = 0.44 s.
        for (double n : {60.0, 64.0, 67.0}) {
            mix.Note(Bell(0.6), 0.46, seconds - 0.46, MidiToHz(n), 0.18);
        }
        // rfind with position 0 tests for the prefix only. The size is checked before use[5] is
        // read, and the digit range keeps the index below within its nine entries. "Combo3" takes
        // base 76 and plays 76 and 83; "Combo10" is too long and falls through to the last branch.
        mix.Reverb(0.4, 1.1);
    } else if (use.rfind("Combo", 0) == 0 && use.size() == 6 && use[5] >= '1' && use[5] <= '9') {
        static const double kBase[] = {72, 74, 76, 79, 81, 84, 86, 88, 91};
        const double base = kBase[use[5] - '1'];
        Arpeggio(mix, Bell(0.3), seconds, 0.0, 0.07, {base, base + 7}, 0.5);
        mix.Reverb(0.3, 0.9);
    } else if (use == "Good") {
        Praise(mix, seconds, 0);
    } else if (use == "Nice") {
        Praise(mix, seconds, 1);
    } else if (use == "Great") {
        Praise(mix, seconds, 2);
    } else if (use == "Amazing") {
        Praise(mix, seconds, 3);
    } else if (use == "NoSapce") {
        Arpeggio(mix, Marimba(0.16), seconds, 0.0, 0.13, {64, 60}, 0.6);
        mix.LowPass(2500);
    } else if (use == "Failed") {
        Voice last = Marimba(0.35);
        last.vibrato = 0.006;
        Arpeggio(mix, Marimba(0.2), seconds, 0.0, 0.16, {67, 64}, 0.55);
        // This is the third note of the same 0.16 s step, played apart from the arpeggio because
        // it needs its own voice with vibrato. The guard drops it from a short clip, as Arpeggio
        // does with its own late notes.
        if (seconds > 0.32) mix.Note(last, 0.32, seconds - 0.32, MidiToHz(60), 0.55);
        mix.LowPass(3000);
        mix.Reverb(0.25, 1.0);
    } else if (use == "count") {
        mix.Note(Marimba(0.05), 0, seconds, MidiToHz(81), 0.6);
    } else if (use == "eat") {
        mix.Note(Glide(3.0, 0.09, 0.06), 0, seconds, 300, 0.6);
        if (seconds > 0.08) mix.Note(Glide(2.2, 0.08, 0.05), 0.08, seconds - 0.08, 550, 0.4);
    } else {
        mix.Note(Pluck(0.08), 0, seconds, MidiToHz(84), 0.5);
    }
}

double EffectPeak(const std::string& use) {
    if (use == "ButtonClick" || use == "count" || use == "Drag") return 0.45;
    if (use == "Finish" || use == "Amazing") return 0.7;
    return 0.6;
}

// The tune: one chord per bar, four beats to a bar, about 80 beats a minute.
struct Chord {
    // Root and tones are MIDI note numbers, so adding 7 to the root, as the bass does, raises it
    // seven semitones.
    double root;
    std::vector<double> tones;
};

const std::vector<Chord>& Chords() {
    static const std::vector<Chord> kChords = {
        {41, {57, 60, 64, 65}},  // Fmaj7
        {40, {55, 59, 62, 64}},  // Em7
        {45, {57, 60, 64, 67}},  // Am7
        {36, {55, 59, 60, 64}},  // Cmaj7
        {41, {57, 60, 64, 69}},  // Fmaj7
        {40, {55, 59, 62, 67}},  // Em7
        {38, {57, 60, 62, 65}},  // Dm7
        {43, {55, 59, 62, 64}},  // G6
    };
    return kChords;
}

struct MelodyNote {
    // Counted in beats from the start of the bar, so 0 is the downbeat and 2.5 lies midway between
    // the third and fourth beats.
    double beat;
    double note;
    double level;
};

// One melody bar per chord; beats within the bar.
const std::vector<std::vector<MelodyNote>>& Melody() {
    // SynthesizeTune wraps this table and the chord table each by its own size. Both need the same
    // number of bars, or melody and chords would drift apart after the first round.
    static const std::vector<std::vector<MelodyNote>> kBars = {
        {{0, 81, 1.0}, {1, 84, 0.8}, {1.5, 81, 0.6}, {2.5, 79, 0.7}, {3, 76, 0.6}},
        {{0, 79, 0.9}, {1.5, 76, 0.7}, {2, 74, 0.6}, {3, 76, 0.7}},
        {{0, 84, 0.9}, {0.5, 81, 0.6}, {1, 76, 0.7}, {2, 79, 0.7}, {3, 81, 0.6}},
        {{0, 79, 0.9}, {1, 76, 0.7}, {2, 74, 0.6}, {2.5, 76, 0.7}},
        {{0, 81, 1.0}, {0.5, 84, 0.7}, {1, 88, 0.8}, {2, 84, 0.7}, {3, 81, 0.6}},
        {{0, 83, 0.8}, {1, 79, 0.7}, {2, 76, 0.7}, {3, 79, 0.6}},
        {{0, 77, 0.8}, {1, 81, 0.7}, {2, 84, 0.8}, {2.5, 81, 0.6}, {3, 86, 0.6}},
        {{0, 74, 0.8}, {1, 76, 0.7}, {2, 79, 0.9}},
    };
    return kBars;
}

}  // namespace

std::vector<float> SynthesizeEffect(const std::string& use, double seconds) {
    Track mix(SampleCount(seconds), false);
    Design(mix, use, seconds);
    // The fade-out is 0.03 s or a fifth of the clip, whichever is shorter: a 0.05 s click fades
    // over 0.01 s. Fading comes before Normalize, so the peak is set on the sound as it will be
    // heard.
    mix.FadeEdges(0.001, std::min(0.03, seconds * 0.2));
    mix.Normalize(EffectPeak(use));
    return mix.Samples();
}

std::vector<float> SynthesizeTune(double seconds) {
    // The negated comparison also refuses NaN.
    if (!(seconds >= kMinimumTuneSeconds)) {
        throw std::invalid_argument("the background tune needs at least 20 seconds");
    }
    const size_t samples = SampleCount(seconds);
    // Taken back from the rounded sample count, so that the bars divide the actual buffer and not
    // the requested time.
    const double length = static_cast<double>(samples) / kSampleRate;
    // Whole bars fill the clip exactly, so the last bar leads straight back into the first.
    const int bars = std::max(1, static_cast<int>(std::lround(length / 3.0)));
    // Bars stretch or shrink from 3 s to fit. A 20 s clip gets 7 bars of about 2.86 s, while 24 s
    // gets 8 bars of exactly 3 s and so one full round of the chords.
    const double bar = length / bars;
    const double beat = bar / 4.0;
    Track mix(samples, true);

    Voice pad;
    pad.partials = {{1.0, 1.0, 1.0}, {1.0015, 0.7, 1.0}, {2.0, 0.18, 1.0}, {3.0, 0.05, 1.0}};
    pad.attack = bar * 0.45;
    pad.release = bar * 0.55;
    pad.decay = 6.0;
    pad.hold = bar * 0.3;
    Voice bass = Pluck(1.1);
    bass.partials = {{1.0, 1.0, 1.0}, {2.0, 0.25, 1.5}, {3.0, 0.06, 2.0}};
    bass.attack = 0.02;
    bass.release = 0.3;
    Voice lead = Marimba(0.55);
    lead.release = 0.4;
    Voice sparkle = Bell(0.9);
    sparkle.release = 0.5;

    const auto& chords = Chords();
    const auto& melody = Melody();
    for (int b = 0; b < bars; ++b) {
        const double t0 = bar * b;
        const Chord& chord = chords[static_cast<size_t>(b) % chords.size()];
        // Pads swell across the bar line; on the last bar the swell wraps into the first.
        for (double tone : chord.tones) {
            // Each pad starts 0.2 of a bar early and lasts 1.45 bars, so it overlaps the next by
            // 0.45 of a bar, the same as its attack. The first pad starts before time 0, which
            // relies on the track being a looping one.
            mix.Note(pad, t0 - bar * 0.2, bar * 1.45, MidiToHz(tone), 0.055);
        }
        mix.Note(bass, t0, beat * 2.4, MidiToHz(chord.root), 0.32);
        // The first bass note lasts 2.4 beats and this one starts at 2.5, so their given lengths
        // do not overlap.
        mix.Note(bass, t0 + beat * 2.5, beat * 1.4, MidiToHz(chord.root + 7), 0.2);
        for (const MelodyNote& n : melody[static_cast<size_t>(b) % melody.size()]) {
            mix.Note(lead, t0 + beat * n.beat, beat * 3.0, MidiToHz(n.note), 0.16 * n.level);
        }
        if (b % 4 == 3) mix.Note(sparkle, t0 + beat * 3.5, bar, MidiToHz(96), 0.035);
    }
    mix.LowPass(5000);
    mix.Reverb(0.45, 1.3);
    // No FadeEdges here, unlike in SynthesizeEffect: a fade would be heard as a dip each time the
    // loop comes round.
    mix.Normalize(0.55);
    // Start on the rising zero crossing nearest the downbeat, so the very first play begins
    // from silence too; turning a seamless loop keeps it seamless.
    std::vector<float> out = mix.Samples();
    const long n = static_cast<long>(out.size());
    const long window = kSampleRate / 50;
    long best = 0;
    // Starts above any sample the normalised tune can hold, so the first crossing found is
    // accepted.
    float bestLevel = 2.0f;
    for (long k = -window; k <= window; ++k) {
        // Adding n before the remainder turns negative offsets into places at the end of the loop:
        // k = -1 gives n - 1. This needs the window of a fiftieth of a second to be shorter than
        // the tune.
        const long i = (k + n) % n;
        const float prev = out[static_cast<size_t>((i + n - 1) % n)];
        const float here = out[static_cast<size_t>(i)];
        // Of the rising crossings in the window, the one whose first sample is smallest wins, and
        // a tie keeps the one found first. With no crossing, best stays 0 and the rotation changes
        // nothing.
        if (prev < 0.0f && here >= 0.0f && here < bestLevel) {
            best = i;
            bestLevel = here;
        }
    }
    std::rotate(out.begin(), out.begin() + best, out.end());
    return out;
}

std::vector<float> SynthesizeRecord(const scene::SoundRecordData& record) {
    // A looping record gets the tune whatever its use says.
    if (record.loop) return SynthesizeTune(record.length);
    return SynthesizeEffect(record.use, record.length);
}

std::vector<std::uint8_t> EncodeRecord(const scene::SoundRecordData& record) {
    const std::vector<std::int16_t> pcm = ToPcm16(SynthesizeRecord(record));
    if (record.loop) {
        // A length no block size divides stays PCM.
        if (std::vector<std::uint8_t> adpcm = EncodeAdpcmWav(pcm); !adpcm.empty()) return adpcm;
    }
    return EncodeWav(pcm);
}

}  // namespace assetgen
