// The mixer: clips in memory, music read from its file, a voice per source, gain as volume.
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

// 16-bit PCM at the output rate, one or two channels.
struct SdlAudioDevice::Clip {
    std::vector<std::int16_t> samples;
    int channels = 1;
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// A WAV's sample data read in pieces from its file.
struct FileStream {
    SDL_RWops* file = nullptr;
    Sint64 dataStart = 0;
    Sint64 dataBytes = 0;
    Sint64 read = 0;  // bytes of the data read so far
    int channels = 1;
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
    std::vector<std::int16_t> buffer;  // the stream's piece being mixed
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
    Uint16 tag = 0, channels = 0, bits = 0, blockAlign = 0;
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

// Checks the WAV at `path`; empty: usable.
std::string CheckWav(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (file == nullptr) return SDL_GetError();
    std::string why;
    ReadWavLayout(file, why);
    SDL_RWclose(file);
    return why;
}

// Opens a WAV whose samples can be mixed as they are read: 16-bit PCM, one or two channels, at
// the output rate. A file that is not usable at all sets `why`; a usable one of another format
// gives nullptr with `why` empty (it is loaded whole instead).
std::unique_ptr<FileStream> OpenStream(const std::string& path, std::string& why) {
    auto s = std::make_unique<FileStream>();
    s->file = SDL_RWFromFile(path.c_str(), "rb");
    if (s->file == nullptr) {
        why = SDL_GetError();
        return nullptr;
    }
    const WavLayout w = ReadWavLayout(s->file, why);
    if (!why.empty()) return nullptr;
    if (w.tag != 1 || w.bits != 16 || w.channels > 2 || w.blockAlign != 2 * w.channels ||
        w.rate != static_cast<Uint32>(SdlAudioDevice::kRate))
        return nullptr;
    if (SDL_RWseek(s->file, w.dataStart, RW_SEEK_SET) < 0) {
        why = SDL_GetError();
        return nullptr;
    }
    s->channels = w.channels;
    s->dataStart = w.dataStart;
    // A trailing odd byte is no sample: the stream ends at the last whole frame.
    s->dataBytes = w.dataBytes - w.dataBytes % w.blockAlign;
    return s;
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

}  // namespace

SdlAudioDevice::SdlAudioDevice(std::string assetsDir, bool silent, int closeAfterMs)
    : soundsDir_(std::move(assetsDir) + "/sounds"),
      closeAfter_(std::chrono::milliseconds(std::max(0, closeAfterMs))) {
    if (silent) return;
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
    pausedAt_ = quietSince_ = Steady::now();
    keeper_ = std::thread([this] { Keep(); });
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!available_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    keeper_.join();  // it closes the device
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

// After start-up the only thread that opens, starts, stops and closes the SDL device, and never
// with the mixer's lock held: SDL calls the mixer holding its own lock, so taking SDL's under
// ours would invert the order. A paused SDL device still runs its thread, writing silence about
// 43 times a second; only a closed one wakes nothing.
void SdlAudioDevice::Keep() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool running = false;  // the SDL device unpaused
    bool warned = false;
    auto outside = [&](auto&& call) {
        lock.unlock();
        call();
        lock.lock();
    };
    while (!quit_) {
        if (!paused_) {
            if (output_ == 0) {
                std::uint32_t id = 0;
                std::string why;
                outside([&] {
                    id = Open();
                    if (id == 0) why = SDL_GetError();
                });
                output_ = id;
                if (id == 0) {
                    if (!warned)
                        PlatformLog(LogSeverity::Warning,
                                    "the audio device cannot be opened again (" + why +
                                        "); sounds stay silent until it can");
                    warned = true;
                    // Its voices go on by the clock; the next sound heard tries again.
                    paused_ = true;
                    pausedAt_ = quietSince_ = Steady::now();
                    continue;
                }
            }
            if (!running) {
                const std::uint32_t id = output_;
                outside([&] { SDL_PauseAudioDevice(id, 0); });
                running = true;
                continue;
            }
            changed_.wait(lock, [&] { return quit_ || paused_; });
        } else if (output_ == 0) {
            changed_.wait(lock, [&] { return quit_ || !paused_; });
        } else if (running) {
            const std::uint32_t id = output_;
            outside([&] { SDL_PauseAudioDevice(id, 1); });
            running = false;
        } else if (!changed_.wait_until(lock, quietSince_ + closeAfter_,
                                        [&] { return quit_ || !paused_; })) {
            const std::uint32_t id = output_;
            output_ = 0;
            outside([&] { SDL_CloseAudioDevice(id); });
        }
    }
    if (output_ != 0) {
        const std::uint32_t id = output_;
        output_ = 0;
        outside([&] { SDL_CloseAudioDevice(id); });
    }
}

std::unique_ptr<AudioSource> SdlAudioDevice::CreateSource() {
    if (!available_) return quiet_.CreateSource();
    return std::make_unique<SdlAudioSource>(*this);
}

void SdlAudioDevice::Lock() const {
    mutex_.lock();
    if (paused_) CatchUp();
}

void SdlAudioDevice::Unlock() const {
    const bool resume = paused_ && AnyAudible();
    if (resume) paused_ = false;
    mutex_.unlock();
    if (resume) changed_.notify_all();
}

bool SdlAudioDevice::outputPaused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_ || !available_;
}

bool SdlAudioDevice::outputOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_ != 0;
}

bool SdlAudioDevice::AnyAudible() const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const auto& v) { return v->playing && v->gain > 0; });
}

void SdlAudioDevice::CatchUp() const {
    constexpr std::int64_t kNano = 1'000'000'000;
    const std::int64_t nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - pausedAt_).count();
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
        FileStream& s = *v.stream;
        const Sint64 frameBytes = 2 * s.channels;
        const Sint64 total = s.dataBytes / frameBytes;
        Sint64 at = s.read / frameBytes + frames;
        if (at >= total) {
            if (!v.loop || total <= 0) {
                v.playing = false;
                return;
            }
            at %= total;
        }
        if (SDL_RWseek(s.file, s.dataStart + at * frameBytes, RW_SEEK_SET) < 0) {
            v.playing = false;
            return;
        }
        s.read = at * frameBytes;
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
    PlatformLog(LogSeverity::Warning, "sound \"" + soundsDir_ + "/" + clip +
                                          "\" cannot be loaded (" + why + "); it stays silent");
}

std::shared_ptr<const SdlAudioDevice::Clip> SdlAudioDevice::LoadClip(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    std::shared_ptr<const Clip>& slot = clips_[clip];
    const std::string path = soundsDir_ + "/" + clip;
    // SDL's reader takes a WAV cut short for a shorter sound; we refuse it, as the stream does.
    if (const std::string why = CheckWav(path); !why.empty()) {
        Warn(clip, why);
        return nullptr;
    }
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV(path.c_str(), &wavFormat, &data, &bytes) == nullptr) {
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
    std::unique_ptr<FileStream> s = OpenStream(soundsDir_ + "/" + clip, why);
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
    const std::size_t frames = static_cast<std::size_t>(bytes) / 4;
    if (d.paused_) {
        // Until the keeper pauses the device: the voices keep time by the clock meanwhile.
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        return;
    }
    bool mixed = false;
    for (const auto& vp : d.voices_) {
        Voice& v = *vp;
        if (!v.playing) continue;
        if (v.gain <= 0) {
            // Muted: keeps its time without being read or mixed.
            Skip(v, static_cast<Sint64>(frames));
            continue;
        }
        if (!mixed) d.mix_.assign(frames * 2, 0.0f);
        mixed = true;
        std::size_t done = 0;
        while (done < frames && v.playing) {
            const std::size_t want = frames - done;
            if (v.clip != nullptr) {
                const Clip& c = *v.clip;
                const std::size_t n = std::min(want, c.frames() - std::min(v.position, c.frames()));
                AddInto(d.mix_.data() + done * 2,
                        c.samples.data() + v.position * static_cast<std::size_t>(c.channels), n,
                        c.channels, v.gain);
                v.position += n;
                done += n;
                if (v.position >= c.frames()) {
                    v.position = 0;
                    if (!v.loop || c.frames() == 0) v.playing = false;
                }
            } else if (v.stream != nullptr) {
                FileStream& s = *v.stream;
                const Sint64 frameBytes = 2 * s.channels;
                const Sint64 left = (s.dataBytes - s.read) / frameBytes;
                if (left <= 0) {
                    // The end: round again, or stop (a file without one whole frame stops too).
                    if (v.loop && s.dataBytes >= frameBytes &&
                        SDL_RWseek(s.file, s.dataStart, RW_SEEK_SET) >= 0) {
                        s.read = 0;
                    } else {
                        v.playing = false;
                    }
                    continue;
                }
                const std::size_t n = std::min<std::size_t>(want, static_cast<std::size_t>(left));
                v.buffer.resize(n * static_cast<std::size_t>(s.channels));
                const std::size_t got =
                    SDL_RWread(s.file, v.buffer.data(), static_cast<std::size_t>(frameBytes), n);
                if (got == 0) {
                    // The file gave nothing (cut or changed since it was opened): going round
                    // again would only read nothing again, with the device held.
                    v.playing = false;
                    continue;
                }
                AddInto(d.mix_.data() + done * 2, v.buffer.data(), got, s.channels, v.gain);
                done += got;
                // A file shorter than its header says ends where it ends.
                s.read = got < n ? s.dataBytes : s.read + static_cast<Sint64>(got) * frameBytes;
            } else {
                v.playing = false;
            }
        }
    }
    if (!mixed) {
        std::memset(out, 0, static_cast<std::size_t>(bytes));
    } else {
        auto* o = reinterpret_cast<std::int16_t*>(out);
        for (std::size_t i = 0; i < frames * 2; ++i)
            o[i] = static_cast<std::int16_t>(std::clamp(d.mix_[i], -1.0f, 1.0f) * 32767.0f);
    }
    // Nothing left to hear: the keeper pauses the device, then closes it, until a voice is
    // heard again (Unlock). What this call mixed is still played out.
    if (!d.AnyAudible()) {
        d.paused_ = true;
        d.pausedAt_ = d.quietSince_ = Steady::now();
        d.changed_.notify_all();
    }
}

}  // namespace engine
