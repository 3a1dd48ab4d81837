// The mixer: clips in memory, music read from its file, a voice per source, gain as volume.
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>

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

// Opens a WAV whose samples can be mixed as they are read: 16-bit PCM, one or two channels, at
// the output rate. Anything else gives nullptr (and is loaded whole instead).
std::unique_ptr<FileStream> OpenStream(const std::string& path) {
    auto s = std::make_unique<FileStream>();
    s->file = SDL_RWFromFile(path.c_str(), "rb");
    if (s->file == nullptr) return nullptr;
    Uint8 head[12];
    if (SDL_RWread(s->file, head, 1, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return nullptr;
    bool format = false;
    while (true) {
        Uint8 chunk[8];
        if (SDL_RWread(s->file, chunk, 1, 8) != 8) return nullptr;
        const Uint32 size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            Uint8 fmt[16];
            if (size < 16 || SDL_RWread(s->file, fmt, 1, 16) != 16) return nullptr;
            const Uint16 tag = Le16(fmt), channels = Le16(fmt + 2), bits = Le16(fmt + 14);
            if (tag != 1 || bits != 16 || channels < 1 || channels > 2 ||
                Le32(fmt + 4) != static_cast<Uint32>(SdlAudioDevice::kRate))
                return nullptr;
            s->channels = channels;
            format = true;
            SDL_RWseek(s->file, size - 16 + (size & 1), RW_SEEK_CUR);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return nullptr;
            s->dataStart = SDL_RWtell(s->file);
            s->dataBytes = size;
            return s;
        } else {
            SDL_RWseek(s->file, size + (size & 1), RW_SEEK_CUR);
        }
    }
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
    bool isPlaying() const override { return quiet_.isPlaying() || voice_.playing; }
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

SdlAudioDevice::SdlAudioDevice(std::string assetsDir, bool silent)
    : soundsDir_(std::move(assetsDir) + "/sounds") {
    if (silent) return;
    std::string why;
    if (!StartAudio(why)) {
        PlatformLog(LogSeverity::Warning, "no audio device (" + why + "); the game stays silent");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // About 23 ms: prompt for a tap, and closing the device (SDL lets two buffers drain) stays
    // well inside the 200 ms a closed window may take.
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Mix;
    want.userdata = this;
    output_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output_ == 0) {
        PlatformLog(LogSeverity::Warning,
                    std::string("no audio device (") + SDL_GetError() + "); the game stays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(output_, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (output_ == 0) return;
    SDL_CloseAudioDevice(output_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioSource> SdlAudioDevice::CreateSource() {
    if (output_ == 0) return quiet_.CreateSource();
    return std::make_unique<SdlAudioSource>(*this);
}

void SdlAudioDevice::Lock() const {
    if (output_ != 0) SDL_LockAudioDevice(output_);
}

void SdlAudioDevice::Unlock() const {
    if (output_ != 0) SDL_UnlockAudioDevice(output_);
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
    loaded->samples.resize(static_cast<std::size_t>(outBytes) / 2);
    std::memcpy(loaded->samples.data(), work.data(), loaded->samples.size() * 2);
    slot = loaded;
    return slot;
}

bool SdlAudioDevice::StartStream(Voice& voice, const std::string& clip) {
    std::unique_ptr<FileStream> s = OpenStream(soundsDir_ + "/" + clip);
    if (s == nullptr) return false;
    Lock();
    voice.stream = std::move(s);
    voice.clip.reset();
    Unlock();
    return true;
}

void SdlAudioDevice::Mix(void* self, std::uint8_t* out, int bytes) {
    auto& d = *static_cast<SdlAudioDevice*>(self);
    const std::size_t frames = static_cast<std::size_t>(bytes) / 4;
    d.mix_.assign(frames * 2, 0.0f);
    for (const auto& vp : d.voices_) {
        Voice& v = *vp;
        if (!v.playing) continue;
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
                AddInto(d.mix_.data() + done * 2, v.buffer.data(), got, s.channels, v.gain);
                done += got;
                // A file shorter than its header says ends where it ends.
                s.read = got < n ? s.dataBytes : s.read + static_cast<Sint64>(got) * frameBytes;
            } else {
                v.playing = false;
            }
        }
    }
    auto* o = reinterpret_cast<std::int16_t*>(out);
    for (std::size_t i = 0; i < frames * 2; ++i)
        o[i] = static_cast<std::int16_t>(std::clamp(d.mix_[i], -1.0f, 1.0f) * 32767.0f);
}

}  // namespace engine
