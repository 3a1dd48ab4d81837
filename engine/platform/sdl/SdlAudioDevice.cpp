// The mixer: clips in memory, music read from its file, a voice per source, gain as volume.
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/audio/ImaAdpcm.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/AssetRWops.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#endif

namespace engine {
namespace {
// Where the clips are among the assets.
const std::string kSounds = "sounds/";
}  // namespace

// 16-bit PCM at the output rate, one or two channels.
struct SdlAudioDevice::Clip {
    std::vector<std::int16_t> samples;
    int channels = 1;
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// A WAV's sample data read in pieces from its file: 16-bit PCM, or IMA ADPCM in whole blocks,
// each decoded when it is first needed.
struct FileStream {
    SDL_RWops* file = nullptr;
    Sint64 dataStart = 0;
    Sint64 frames = 0;  // in one round of the clip
    Sint64 at = 0;      // the next frame to play
    Sint64 fileAt = 0;  // PCM: the frame the file is positioned at; ADPCM: the block
    int channels = 1;
    int blockBytes = 0;  // ADPCM: bytes and frames of a block; 0: PCM
    int blockFrames = 0;
    Sint64 decoded = -1;  // ADPCM: the block in `samples`
    std::vector<std::uint8_t> raw;
    std::vector<std::int16_t> samples;  // the piece read, or the block decoded
    ~FileStream() {
        if (file != nullptr) SDL_RWclose(file);
    }
};

struct SdlAudioDevice::Voice {
    std::shared_ptr<const Clip> clip;
    std::unique_ptr<FileStream> stream;
    std::size_t position = 0;  // frames into the clip
    bool loop = false;
    float gain = 1;
    std::atomic<bool> playing{false};
};

namespace {

// ALSA (and sndio, which goes through it here) without a sound card fills the terminal with
// its complaints before failing.
bool HasSoundCard() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
        if (entry.path().filename().string().starts_with("pcm")) return true;
    }
    return false;
}

// Starts SDL's audio on the first driver that finds a device. A driver named in SDL_AUDIODRIVER
// is the only one tried.
bool StartAudio(std::string& why) {
    if (SDL_getenv("SDL_AUDIODRIVER") != nullptr) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
        why = SDL_GetError();
        return false;
    }
    why = "no audio driver found a device";
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "dummy" || name == "disk" ||
            ((name == "alsa" || name == "sndio") && !HasSoundCard()))
            continue;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, name.c_str());
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
        if (started) return true;
    }
    return false;
}

Uint32 Le32(const Uint8* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<Uint32>(p[3]) << 24);
}
Uint16 Le16(const Uint8* p) {
    return static_cast<Uint16>(p[0] | (p[1] << 8));
}

// What a WAV file's header says, checked against the file itself.
struct WavLayout {
    Uint16 tag = 0, channels = 0, bits = 0, blockAlign = 0, blockFrames = 0;
    Uint32 rate = 0;
    Sint64 dataStart = 0, dataBytes = 0;
};

// Reads the header chunks of `file` (positioned at its start) and checks that the sound data it
// announces is all there and holds at least one whole sample frame. Empty `why`: usable.
WavLayout ReadWavLayout(SDL_RWops* file, std::string& why) {
    WavLayout w;
    const Sint64 size = SDL_RWsize(file);
    Uint8 head[12];
    if (size < 12 || SDL_RWread(file, head, 1, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        why = "not a RIFF WAVE file";
        return w;
    }
    bool format = false;
    Sint64 at = 12;
    while (true) {
        Uint8 chunk[8];
        if (at + 8 > size || SDL_RWseek(file, at, RW_SEEK_SET) < 0 ||
            SDL_RWread(file, chunk, 1, 8) != 8) {
            why = format ? "truncated: it ends before its sound data"
                         : "truncated: it ends before its format";
            return w;
        }
        const Sint64 chunkBytes = Le32(chunk + 4);
        const Sint64 body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            Uint8 fmt[16];
            if (chunkBytes < 16 || body + 16 > size || SDL_RWread(file, fmt, 1, 16) != 16) {
                why = "malformed: its format chunk is too short";
                return w;
            }
            w.tag = Le16(fmt);
            w.channels = Le16(fmt + 2);
            w.rate = Le32(fmt + 4);
            w.blockAlign = Le16(fmt + 12);
            w.bits = Le16(fmt + 14);
            Uint8 extra[4];
            if (chunkBytes >= 20 && body + 20 <= size && SDL_RWread(file, extra, 1, 4) == 4)
                w.blockFrames = Le16(extra + 2);
            if (w.channels == 0 || w.rate == 0 || w.blockAlign == 0) {
                why = "malformed: its format gives no channels, rate or sample size";
                return w;
            }
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) {
                why = "malformed: its sound data comes before its format";
                return w;
            }
            if (body + chunkBytes > size) {
                why = "truncated: its header announces " + std::to_string(chunkBytes) +
                      " bytes of sound, the file holds " + std::to_string(size - body);
                return w;
            }
            if (chunkBytes < w.blockAlign) {
                why =
                    "it holds no whole sample (" + std::to_string(chunkBytes) + " bytes of sound)";
                return w;
            }
            w.dataStart = body;
            w.dataBytes = chunkBytes;
            return w;
        }
        at = body + chunkBytes + (chunkBytes & 1);
    }
}

// Checks the WAV entry; empty: usable.
std::string CheckWav(const AssetSource& assets, const std::string& entry) {
    std::string error;
    SDL_RWops* file = OpenAssetRWops(assets, entry, error);
    if (file == nullptr) return error;
    std::string why;
    ReadWavLayout(file, why);
    SDL_RWclose(file);
    return why;
}

// Opens a WAV whose samples can be mixed as they are read: one or two channels at the output
// rate, 16-bit PCM or IMA ADPCM in whole blocks. A file that is not usable at all sets `why`; a
// usable one of another format gives nullptr with `why` empty (it is loaded whole instead).
std::unique_ptr<FileStream> OpenStream(const AssetSource& assets, const std::string& entry,
                                       std::string& why) {
    auto s = std::make_unique<FileStream>();
    s->file = OpenAssetRWops(assets, entry, why);
    if (s->file == nullptr) return nullptr;
    const WavLayout w = ReadWavLayout(s->file, why);
    if (!why.empty()) return nullptr;
    if (w.channels > 2 || w.rate != static_cast<Uint32>(SdlAudioDevice::kRate)) return nullptr;
    s->channels = w.channels;
    s->dataStart = w.dataStart;
    if (w.tag == 1 && w.bits == 16 && w.blockAlign == 2 * w.channels) {
        // A trailing odd byte is no sample: the stream ends at the last whole frame.
        s->frames = w.dataBytes / w.blockAlign;
    } else if (w.tag == ima::kFormatTag && w.bits == 4 && w.blockFrames > 0 &&
               ima::BlockFrames(w.channels, w.blockAlign) == w.blockFrames &&
               w.dataBytes % w.blockAlign == 0) {
        s->blockBytes = w.blockAlign;
        s->blockFrames = w.blockFrames;
        s->frames = w.dataBytes / w.blockAlign * w.blockFrames;
        s->fileAt = -1;
    } else {
        return nullptr;  // SDL's reader decodes the rest, and a last block cut short
    }
    if (SDL_RWseek(s->file, w.dataStart, RW_SEEK_SET) < 0) {
        why = SDL_GetError();
        return nullptr;
    }
    return s;
}

// Up to `want` frames of `s` from `s.at` on (fewer at the end of a block or of the clip), moving
// `s.at` past them; `data` points at them until the next read. 0: the file gave nothing (cut
// or changed since it was opened). A PCM file shorter than its header says ends its round where
// it ends.
std::size_t ReadStream(FileStream& s, std::size_t want, const std::int16_t*& data) {
    const auto channels = static_cast<std::size_t>(s.channels);
    if (s.blockBytes == 0) {
        const Sint64 frameBytes = 2 * s.channels;
        const std::size_t n =
            std::min<std::size_t>(want, static_cast<std::size_t>(s.frames - s.at));
        if (s.fileAt != s.at &&
            SDL_RWseek(s.file, s.dataStart + s.at * frameBytes, RW_SEEK_SET) < 0)
            return 0;
        s.samples.resize(n * channels);
        const std::size_t got =
            SDL_RWread(s.file, s.samples.data(), static_cast<std::size_t>(frameBytes), n);
        s.at = got < n ? s.frames : s.at + static_cast<Sint64>(got);
        s.fileAt = got < n ? -1 : s.at;
        data = s.samples.data();
        return got;
    }
    const Sint64 block = s.at / s.blockFrames;
    if (block != s.decoded) {
        s.decoded = -1;
        s.raw.resize(static_cast<std::size_t>(s.blockBytes));
        s.samples.resize(static_cast<std::size_t>(s.blockFrames) * channels);
        if (s.fileAt != block &&
            SDL_RWseek(s.file, s.dataStart + block * s.blockBytes, RW_SEEK_SET) < 0)
            return 0;
        s.fileAt = -1;
        if (SDL_RWread(s.file, s.raw.data(), s.raw.size(), 1) != 1) return 0;
        s.fileAt = block + 1;
        ima::DecodeBlock(s.raw.data(), s.channels, s.blockFrames, s.samples.data());
        s.decoded = block;
    }
    const Sint64 offset = s.at - block * s.blockFrames;
    const std::size_t n =
        std::min<std::size_t>(want, static_cast<std::size_t>(s.blockFrames - offset));
    data = s.samples.data() + static_cast<std::size_t>(offset) * channels;
    s.at += static_cast<Sint64>(n);
    return n;
}

// Plays up to `frames` frames of a voice through `put(at, samples, n, channels)`, moving it on
// (round again, or stopped at its end); the frames it gave, fewer if it ended.
template <typename Put>
std::size_t Pull(SdlAudioDevice::Voice& v, std::size_t frames, Put&& put) {
    std::size_t done = 0;
    while (done < frames && v.playing) {
        const std::size_t want = frames - done;
        if (v.clip != nullptr) {
            const SdlAudioDevice::Clip& c = *v.clip;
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
            FileStream& s = *v.stream;
            if (s.at >= s.frames) {
                // The end: round again, or stop (a file without one whole frame stops too).
                if (v.loop && s.frames > 0) {
                    s.at = 0;
                } else {
                    v.playing = false;
                }
                continue;
            }
            const std::int16_t* data = nullptr;
            const std::size_t got = ReadStream(s, want, data);
            if (got == 0) {
                // The file gave nothing: going round again would only read nothing again,
                // with the device held.
                v.playing = false;
                continue;
            }
            put(done, data, got, s.channels);
            done += got;
        } else {
            v.playing = false;
        }
    }
    return done;
}

class SdlAudioSource : public AudioSource {
public:
    explicit SdlAudioSource(SdlAudioDevice& device) : device_(device), voice_(device.AddVoice()) {}
    ~SdlAudioSource() override { device_.RemoveVoice(voice_); }

    void Play() override {
        Stop();
        if (clip().empty()) return;
        if (clip().length >= SdlAudioDevice::kStreamSeconds &&
            device_.StartStream(voice_, clip().name)) {
            Start();
            return;
        }
        std::shared_ptr<const SdlAudioDevice::Clip> loaded = device_.LoadClip(clip().name);
        if (loaded == nullptr) {
            // Unloadable: keeps the game's idea of playing (for its wait-until-done checks).
            quiet_.SetClip(clip());
            quiet_.SetLoop(loop());
            quiet_.Play();
            return;
        }
        device_.Lock();
        voice_.clip = std::move(loaded);
        device_.Unlock();
        Start();
    }
    void Stop() override {
        quiet_.Stop();
        device_.Lock();
        voice_.playing = false;
        voice_.clip.reset();
        voice_.stream.reset();
        device_.Unlock();
    }
    bool isPlaying() const override {
        if (quiet_.isPlaying()) return true;
        // Through the lock: a muted voice on a paused device ends by the clock.
        device_.Lock();
        const bool playing = voice_.playing;
        device_.Unlock();
        return playing;
    }
    void Advance(float seconds) override { quiet_.Advance(seconds); }

protected:
    void OnMixChanged() override {
        device_.Lock();
        voice_.gain = Gain();
        device_.Unlock();
    }

private:
    float Gain() const { return mute() ? 0.0f : volume(); }
    void Start() {
        device_.Lock();
        voice_.position = 0;
        voice_.loop = loop();
        voice_.gain = Gain();
        voice_.playing = true;
        device_.Unlock();
    }

    SdlAudioDevice& device_;
    SdlAudioDevice::Voice& voice_;
    HeadlessAudioSource quiet_{std::make_shared<PlayLog>()};
};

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

#ifdef __EMSCRIPTEN__
// The device a page plays through, for the page's own view of it below.
const SdlAudioDevice* pageDevice = nullptr;
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// The page's view of the sound (tests/web reads it): how often the browser's audio processing
// called the mixer, how many of those calls were heard (not silence), and the output's state.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plugboard_audio() {
    static std::string text;
    const SdlAudioDevice* d = pageDevice;
    text = d == nullptr ? "null"
                        : "{\"mixes\":" + std::to_string(d->mixCalls()) +
                              ",\"heard\":" + std::to_string(d->audibleMixCalls()) +
                              ",\"open\":" + (d->outputOpen() ? "true" : "false") +
                              ",\"running\":" + (d->outputRunning() ? "true" : "false") +
                              ",\"streaming\":" + std::to_string(d->streamingVoices()) + "}";
    return text.c_str();
}
#endif

SdlAudioDevice::SdlAudioDevice(std::string assetsDir, bool silent, int closeAfterMs)
    : SdlAudioDevice(std::move(assetsDir), SdlAudioOptions{.silent = silent,
                                                           .closeAfterMs = closeAfterMs,
                                                           .keeper = SdlAudioOptions{}.keeper,
                                                           .clock = {}}) {}

SdlAudioDevice::SdlAudioDevice(std::string assetsDir, SdlAudioOptions options)
    : assets_(OpenAssets(assetsDir)),
      closeAfter_(std::chrono::milliseconds(std::max(0, options.closeAfterMs))),
      keeper_(options.keeper),
      clock_(std::move(options.clock)) {
    if (options.silent) return;
    std::string why;
    if (!StartAudio(why)) {
        PlatformLog(LogSeverity::Warning, "no audio device (" + why + "); the game stays silent");
        return;
    }
    // Opened here once to learn whether there is a device at all; it starts paused, and the
    // keeper closes it when nothing is heard for a while.
    output_ = Open();
    if (output_ == 0) {
        PlatformLog(LogSeverity::Warning,
                    std::string("no audio device (") + SDL_GetError() + "); the game stays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    available_ = true;
    paused_ = true;
    pausedAt_ = quietSince_ = Now();
#ifdef __EMSCRIPTEN__
    pageDevice = this;
#endif
    if (keeper_ == SdlAudioKeeper::kThread) {
        thread_ = std::thread([this] { Keep(); });
    } else {
#ifdef __EMSCRIPTEN__
        WakeAt(static_cast<double>(std::max(0, options.closeAfterMs)));
#endif
    }
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!available_) return;
#ifdef __EMSCRIPTEN__
    if (pageDevice == this) pageDevice = nullptr;
#endif
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    if (keeper_ == SdlAudioKeeper::kThread) {
        changed_.notify_all();
        thread_.join();  // it closes the device
    } else {
#ifdef __EMSCRIPTEN__
        if (timer_ != 0) emscripten_clear_timeout(timer_);
        timer_ = 0;
#endif
        Tend();  // closes the device
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::uint32_t SdlAudioDevice::Open() {
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 46 ms: still prompt for a tap, half the wake-ups of 1024 while the music plays, and
    // closing the device (SDL lets two buffers drain) stays inside the 200 ms a closed window
    // may take.
    want.samples = 2048;
    want.callback = &SdlAudioDevice::Mix;
    want.userdata = this;
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

// The keeper alone opens, starts, stops and closes the SDL device after start-up, and never with
// the mixer's lock held: SDL calls the mixer holding its own lock, so taking SDL's under ours
// would invert the order. A paused SDL device still runs its thread (or, in a browser, its audio
// processing), writing silence about 43 times a second; only a closed one wakes nothing.
SdlAudioDevice::Next SdlAudioDevice::Decide() const {
    if (quit_) return {output_ != 0 ? Step::kClose : Step::kDone, std::nullopt};
    if (!paused_) {
        if (output_ == 0) return {Step::kOpen, std::nullopt};
        if (!running_) return {Step::kRun, std::nullopt};
        return {Step::kWait, std::nullopt};
    }
    if (output_ == 0) return {Step::kWait, std::nullopt};
    if (running_) return {Step::kPause, std::nullopt};
    const Steady::time_point closeAt = quietSince_ + closeAfter_;
    if (Now() >= closeAt) return {Step::kClose, std::nullopt};
    return {Step::kWait, closeAt};
}

void SdlAudioDevice::Perform(Step step, std::unique_lock<std::mutex>& lock) {
    const std::uint32_t id = output_;
    switch (step) {
        case Step::kOpen: {
            lock.unlock();
            const std::uint32_t opened = Open();
            const std::string why = opened == 0 ? SDL_GetError() : "";
            lock.lock();
            output_ = opened;
            if (opened == 0) {
                if (!warnedOpen_)
                    PlatformLog(LogSeverity::Warning, "the audio device cannot be opened again (" +
                                                          why +
                                                          "); sounds stay silent until it can");
                warnedOpen_ = true;
                // Its voices go on by the clock; the next sound heard tries again.
                paused_ = true;
                pausedAt_ = quietSince_ = Now();
            }
            return;
        }
        case Step::kRun:
            lock.unlock();
            SDL_PauseAudioDevice(id, 0);
            lock.lock();
            running_ = true;
            return;
        case Step::kPause:
            lock.unlock();
            SDL_PauseAudioDevice(id, 1);
            lock.lock();
            running_ = false;
            return;
        case Step::kClose:
            output_ = 0;
            running_ = false;
            lock.unlock();
            SDL_CloseAudioDevice(id);
            lock.lock();
            return;
        case Step::kWait:
        case Step::kDone:
            return;
    }
}

void SdlAudioDevice::Keep() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        const Next next = Decide();
        if (next.step == Step::kDone) return;
        if (next.step != Step::kWait) {
            Perform(next.step, lock);
        } else if (next.until) {
            changed_.wait_until(lock, *next.until);
        } else {
            changed_.wait(lock);
        }
    }
}

std::optional<std::chrono::steady_clock::time_point> SdlAudioDevice::Tend() {
    if (!available_ || keeper_ != SdlAudioKeeper::kMainLoop) return std::nullopt;
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        const Next next = Decide();
        if (next.step == Step::kWait || next.step == Step::kDone) return next.until;
        Perform(next.step, lock);
    }
}

void SdlAudioDevice::Poke() const {
    if (keeper_ == SdlAudioKeeper::kThread) {
        changed_.notify_all();
        return;
    }
#ifdef __EMSCRIPTEN__
    WakeAt(0);
#endif
}

#ifdef __EMSCRIPTEN__
// The browser's timeouts stand in for the keeper's thread: one pending at a time, the earliest
// asked for.
void SdlAudioDevice::WakeAt(double ms) const {
    const double due = emscripten_get_now() + ms;
    if (timer_ != 0 && timerDue_ <= due) return;
    if (timer_ != 0) emscripten_clear_timeout(timer_);
    timerDue_ = due;
    timer_ = emscripten_set_timeout(
        [](void* self) {
            auto& d = *static_cast<SdlAudioDevice*>(self);
            d.timer_ = 0;
            if (const auto next = d.Tend()) {
                const double left =
                    std::chrono::duration<double, std::milli>(*next - d.Now()).count();
                d.WakeAt(std::max(0.0, left));
            }
        },
        ms, const_cast<SdlAudioDevice*>(this));
}
#endif

std::unique_ptr<AudioSource> SdlAudioDevice::CreateSource() {
    if (!available_) return quiet_.CreateSource();
    return std::make_unique<SdlAudioSource>(*this);
}

void SdlAudioDevice::Lock() const {
    mutex_.lock();
    if (paused_) {
        CatchUp();
        return;
    }
#ifdef __EMSCRIPTEN__
    // Started but not played: a browser holds the page's audio context suspended until its
    // first press or key. The voices go by the clock meanwhile, as on a paused output, so the
    // sounds of the first seconds are not all heard late at that press.
    if (running_ && EM_ASM_INT({
            const s = Module['SDL2'];
            return s && s.audioContext && s.audioContext.state == 'suspended' ? 1 : 0;
        })) {
        CatchUp();
        if (!AnyAudible()) {
            paused_ = true;
            quietSince_ = Now();
            Poke();
        }
    }
#endif
}

void SdlAudioDevice::Unlock() const {
    const bool resume = paused_ && AnyAudible();
    if (resume) {
        paused_ = false;
        pausedAt_ = Now();  // what a stalled output catches up from
    }
    mutex_.unlock();
    if (resume) Poke();
}

bool SdlAudioDevice::outputPaused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_ || !available_;
}

bool SdlAudioDevice::outputOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_ != 0;
}

bool SdlAudioDevice::outputRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void SdlAudioDevice::SetHeld(bool held) {
    quiet_.SetHeld(held);
    if (!available_) return;
    Lock();  // a paused device's muted voices catch up to the hold first
    if (held_ != held) {
        held_ = held;
        // From here the held time passes the voices by; the keeper pauses, then closes, the
        // output as when nothing is heard.
        pausedAt_ = Now();
        if (held && !paused_) {
            paused_ = true;
            quietSince_ = pausedAt_;
            Poke();
        }
    }
    Unlock();  // let go: a voice heard again starts the output
}

bool SdlAudioDevice::held() const {
    if (!available_) return quiet_.held();
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void SdlAudioDevice::ReleaseMemory() {
    // Refused clips stay known (nullptr): they are not read, nor warned about, again.
    std::erase_if(clips_, [](const auto& entry) { return entry.second != nullptr; });
}

std::size_t SdlAudioDevice::keptClips() const {
    return static_cast<std::size_t>(std::count_if(
        clips_.begin(), clips_.end(), [](const auto& entry) { return entry.second != nullptr; }));
}

bool SdlAudioDevice::AnyAudible() const {
    if (held_) return false;
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const auto& v) { return v->playing && v->gain > 0; });
}

void SdlAudioDevice::CatchUp() const {
    if (held_) {
        pausedAt_ = Now();
        return;
    }
    constexpr std::int64_t kNano = 1'000'000'000;
    const std::int64_t nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Now() - pausedAt_).count();
    const std::int64_t frames = nanos / kNano * kRate + nanos % kNano * kRate / kNano;
    if (frames <= 0) return;
    // Only whole frames pass: the remainder stays for the next catch-up.
    pausedAt_ += std::chrono::nanoseconds(frames / kRate * kNano + frames % kRate * kNano / kRate);
    for (const auto& v : voices_)
        if (v->playing) Skip(*v, frames);
}

void SdlAudioDevice::Skip(Voice& v, Sint64 frames) {
    if (v.clip != nullptr) {
        const auto total = static_cast<Sint64>(v.clip->frames());
        const Sint64 at = static_cast<Sint64>(v.position) + frames;
        if (at < total) {
            v.position = static_cast<std::size_t>(at);
        } else if (v.loop && total > 0) {
            v.position = static_cast<std::size_t>(at % total);
        } else {
            v.position = 0;
            v.playing = false;
        }
    } else if (v.stream != nullptr) {
        // Only the place moves: the file is read from there when the voice is heard again.
        FileStream& s = *v.stream;
        Sint64 at = s.at + frames;
        if (at >= s.frames) {
            if (!v.loop || s.frames <= 0) {
                v.playing = false;
                return;
            }
            at %= s.frames;
        }
        s.at = at;
    } else {
        v.playing = false;
    }
}

SdlAudioDevice::Voice& SdlAudioDevice::AddVoice() {
    auto v = std::make_unique<Voice>();
    Voice& ref = *v;
    Lock();
    voices_.push_back(std::move(v));
    Unlock();
    return ref;
}

void SdlAudioDevice::RemoveVoice(Voice& voice) {
    std::unique_ptr<Voice> gone;
    Lock();
    for (auto& v : voices_) {
        if (v.get() == &voice) {
            gone = std::move(v);
            break;
        }
    }
    std::erase(voices_, nullptr);
    Unlock();
}

int SdlAudioDevice::streamingVoices() const {
    Lock();
    int n = 0;
    for (const auto& v : voices_)
        n += v->stream != nullptr && v->playing;
    Unlock();
    return n;
}

void SdlAudioDevice::Warn(const std::string& clip, const std::string& why) {
    if (std::find(warned_.begin(), warned_.end(), clip) != warned_.end()) return;
    warned_.push_back(clip);
    PlatformLog(LogSeverity::Warning,
                "sound \"" + assets_->Describe(kSounds + clip) + "\" cannot be loaded (" +
                    assets_->Reason(kSounds + clip, why) + "); it stays silent");
}

std::shared_ptr<const SdlAudioDevice::Clip> SdlAudioDevice::LoadClip(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    std::shared_ptr<const Clip>& slot = clips_[clip];
    const std::string entry = kSounds + clip;
    // SDL's reader takes a WAV cut short for a shorter sound; we refuse it, as the stream does.
    if (const std::string why = CheckWav(*assets_, entry); !why.empty()) {
        Warn(clip, why);
        return nullptr;
    }
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    std::string error;
    SDL_RWops* file = OpenAssetRWops(*assets_, entry, error);
    if (file == nullptr) {
        Warn(clip, error);
        return nullptr;
    }
    if (SDL_LoadWAV_RW(file, 1, &wavFormat, &data, &bytes) == nullptr) {
        Warn(clip, SDL_GetError());
        return nullptr;
    }
    const int channels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(channels), kRate) < 0) {
        Warn(clip, SDL_GetError());
        SDL_FreeWAV(data);
        return nullptr;
    }
    auto loaded = std::make_shared<Clip>();
    loaded->channels = channels;
    std::vector<Uint8> work(static_cast<std::size_t>(bytes) *
                            static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Warn(clip, SDL_GetError());
        return nullptr;
    }
    const int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
    // Whole frames only: a voice never reads past its last one.
    const std::size_t frameCount =
        static_cast<std::size_t>(outBytes) / 2 / static_cast<std::size_t>(channels);
    if (frameCount == 0) {
        Warn(clip, "it holds no whole sample");
        return nullptr;
    }
    loaded->samples.resize(frameCount * static_cast<std::size_t>(channels));
    std::memcpy(loaded->samples.data(), work.data(), loaded->samples.size() * 2);
    slot = loaded;
    return slot;
}

bool SdlAudioDevice::StartStream(Voice& voice, const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end() && it->second == nullptr) return false;
    std::string why;
    std::unique_ptr<FileStream> s = OpenStream(*assets_, kSounds + clip, why);
    if (!why.empty()) {
        // Refused for good: LoadClip answers nullptr from now on.
        Warn(clip, why);
        clips_[clip] = nullptr;
        return false;
    }
    if (s == nullptr) return false;
    Lock();
    voice.stream = std::move(s);
    voice.clip.reset();
    Unlock();
    return true;
}

void SdlAudioDevice::Mix(void* self, std::uint8_t* out, int bytes) {
    auto& d = *static_cast<SdlAudioDevice*>(self);
    std::lock_guard<std::mutex> lock(d.mutex_);
    ++d.mixCalls_;
    const std::size_t frames = static_cast<std::size_t>(bytes) / 4;
    auto* o = reinterpret_cast<std::int16_t*>(out);
    if (d.paused_) {
        // Until the keeper pauses the device: the voices keep time by the clock meanwhile.
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        return;
    }
#ifdef __EMSCRIPTEN__
    d.pausedAt_ = d.Now();  // played up to here, should the browser stall the output
#endif
    Voice* only = nullptr;
    int heard = 0;
    for (const auto& vp : d.voices_) {
        Voice& v = *vp;
        if (!v.playing) continue;
        if (v.gain <= 0) {
            // Muted: keeps its time without being read or mixed.
            Skip(v, static_cast<Sint64>(frames));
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
                PutInto(o + at * 2, src, n, ch, gain);
            });
        std::memset(o + done * 2, 0, (frames - done) * 4);
    } else if (heard > 0) {
        d.mix_.assign(frames * 2, 0.0f);
        for (const auto& vp : d.voices_) {
            Voice& v = *vp;
            if (!v.playing || v.gain <= 0) continue;
            Pull(v, frames, [&](std::size_t at, const std::int16_t* src, std::size_t n, int ch) {
                AddInto(d.mix_.data() + at * 2, src, n, ch, v.gain);
            });
        }
        for (std::size_t i = 0; i < frames * 2; ++i)
            o[i] = ToSample(d.mix_[i]);
    } else {
        std::memset(out, 0, static_cast<std::size_t>(bytes));
    }
    if (heard > 0 && std::any_of(o, o + frames * 2, [](std::int16_t x) { return x != 0; }))
        ++d.audibleMixCalls_;
    // Nothing left to hear: the keeper pauses the device, then closes it, until a voice is
    // heard again (Unlock). What this call mixed is still played out.
    if (!d.AnyAudible()) {
        d.paused_ = true;
        d.pausedAt_ = d.quietSince_ = d.Now();
        d.Poke();
    }
}

}  // namespace engine
