// Sound through SDL: a source per voice of the mixer, and the output opened, paused and closed
// as the voices are heard.
#include "engine/platform/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/sdl/WavReader.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#endif

namespace engine {
namespace {
// Where the clips are among the assets.
const std::string kSounds = "sounds/";

// The keeper's lock let go for the length of a scope, around SDL's calls.
class Unlocked {
public:
    explicit Unlocked(std::unique_lock<std::mutex>& lock) : lock_(lock) { lock_.unlock(); }
    ~Unlocked() { lock_.lock(); }
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

private:
    std::unique_lock<std::mutex>& lock_;
};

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

class SdlAudioSource : public AudioSource {
public:
    explicit SdlAudioSource(SdlAudioDevice& device)
        : device_(device), voice_(SdlAudioDevice::MixerLock(device)->AddVoice()) {}
    ~SdlAudioSource() override {
        const Mixer::Released gone = SdlAudioDevice::MixerLock(device_)->RemoveVoice(voice_);
    }

    void Play() override {
        Stop();
        if (clip().empty()) return;
        if (clip().length >= SdlAudioDevice::kStreamSeconds) {
            if (std::unique_ptr<SampleStream> stream = device_.OpenStream(clip().name)) {
                const Mixer::Released old = SdlAudioDevice::MixerLock(device_)->Play(
                    voice_, std::move(stream), loop(), Gain());
                return;
            }
        }
        std::shared_ptr<const PcmClip> loaded = device_.LoadClip(clip().name);
        if (loaded == nullptr) {
            // Unloadable: keeps the game's idea of playing (for its wait-until-done checks).
            quiet_.SetClip(clip());
            quiet_.SetLoop(loop());
            quiet_.Play();
            return;
        }
        const Mixer::Released old =
            SdlAudioDevice::MixerLock(device_)->Play(voice_, std::move(loaded), loop(), Gain());
    }
    void Stop() override {
        quiet_.Stop();
        // Freed here, once the mixer is let go: the last hold on a clip, or the music's file.
        const Mixer::Released gone = SdlAudioDevice::MixerLock(device_)->Stop(voice_);
    }
    bool isPlaying() const override {
        if (quiet_.isPlaying()) return true;
        // Through the lock: a muted voice on a paused device ends by the clock.
        return SdlAudioDevice::MixerLock(device_)->playing(voice_);
    }
    void Advance(float seconds) override { quiet_.Advance(seconds); }

protected:
    void OnMixChanged() override { SdlAudioDevice::MixerLock(device_)->SetGain(voice_, Gain()); }

private:
    float Gain() const { return mute() ? 0.0f : volume(); }

    SdlAudioDevice& device_;
    const Mixer::VoiceId voice_;
    HeadlessAudioSource quiet_{std::make_shared<PlayLog>()};
};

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
                                                           .openLater = false,
                                                           .closeAfterMs = closeAfterMs,
                                                           .keeper = SdlAudioOptions{}.keeper,
                                                           .clock = {}}) {}

SdlAudioDevice::SdlAudioDevice(std::string assetsDir, SdlAudioOptions options)
    : assets_(OpenAssets(assetsDir)),
      closeAfter_(std::chrono::milliseconds(std::max(0, options.closeAfterMs))),
      keeper_(options.keeper),
      clock_(std::move(options.clock)) {
    if (options.silent) return;
    if (options.openLater) {
        // The sources are the mixer's from the start; they wait, held, for Start.
        available_ = waiting_ = paused_ = true;
        pausedAt_ = quietSince_ = Now();
        return;
    }
    std::string why;
    const std::uint32_t output = StartOutput(why);
    if (output == 0) {
        PlatformLog(LogSeverity::Warning, "no audio device (" + why + "); the game stays silent");
        return;
    }
    available_ = paused_ = true;
    pausedAt_ = quietSince_ = Now();
    Opened(output);
}

void SdlAudioDevice::Start() {
    if (!waiting_) return;
    std::string why;
    const std::uint32_t output = StartOutput(why);
    if (output == 0) {
        PlatformLog(LogSeverity::Warning, "no audio device (" + why + "); the game stays silent");
    } else {
        Opened(output);
    }
    // The held voices' time starts here, heard or not; let go, one to be heard resumes the
    // output.
    const MixerLock lock(*this);
    waiting_ = false;
    none_ = output == 0;
}

std::uint32_t SdlAudioDevice::StartOutput(std::string& why) {
    if (!StartAudio(why)) return 0;
    // Opened once to learn whether there is a device at all; it starts paused, and the keeper
    // closes it when nothing is heard for a while.
    const std::uint32_t output = Open();
    if (output == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    audioStarted_ = true;
    return output;
}

void SdlAudioDevice::Opened(std::uint32_t output) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        output_ = output;
        quietSince_ = Now();  // the keeper's close is counted from here
    }
#ifdef __EMSCRIPTEN__
    pageDevice = this;
#endif
    if (keeper_ == SdlAudioKeeper::kThread) {
        thread_ = std::thread([this] { Keep(); });
    } else {
#ifdef __EMSCRIPTEN__
        WakeAt(std::chrono::duration<double, std::milli>(closeAfter_).count());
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
    if (thread_.joinable()) {
        changed_.notify_all();
        thread_.join();  // it closes the device
    } else if (keeper_ == SdlAudioKeeper::kMainLoop) {
#ifdef __EMSCRIPTEN__
        if (timer_ != 0) emscripten_clear_timeout(timer_);
        timer_ = 0;
#endif
        Tend();  // closes the device
    }
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
            std::uint32_t opened = 0;
            std::string why;
            {
                const Unlocked unlocked(lock);
                opened = Open();
                if (opened == 0) why = SDL_GetError();
            }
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
        case Step::kRun: {
            {
                const Unlocked unlocked(lock);
                SDL_PauseAudioDevice(id, 0);
            }
            running_ = true;
            return;
        }
        case Step::kPause: {
            {
                const Unlocked unlocked(lock);
                SDL_PauseAudioDevice(id, 1);
            }
            running_ = false;
            return;
        }
        case Step::kClose: {
            output_ = 0;
            running_ = false;
            const Unlocked unlocked(lock);
            SDL_CloseAudioDevice(id);
            return;
        }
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
    if (!available_ || none_) return quiet_.CreateSource();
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
    // Taken, a paused device's muted voices catch up to the hold first; let go, a voice heard
    // again starts the output.
    const MixerLock lock(*this);
    if (held_ == held) return;
    held_ = held;
    // From here the held time passes the voices by; the keeper pauses, then closes, the output
    // as when nothing is heard.
    pausedAt_ = Now();
    if (held && !paused_) {
        paused_ = true;
        quietSince_ = pausedAt_;
        Poke();
    }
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
    return !held_ && !waiting_ && !none_ && mixer_.AnyAudible();
}

void SdlAudioDevice::CatchUp() const {
    if (held_ || waiting_) {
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
    mixer_.Skip(frames);
}

int SdlAudioDevice::streamingVoices() const {
    return MixerLock(*this)->streamingVoices();
}

void SdlAudioDevice::Warn(const std::string& clip, const std::string& why) {
    if (std::find(warned_.begin(), warned_.end(), clip) != warned_.end()) return;
    warned_.push_back(clip);
    PlatformLog(LogSeverity::Warning,
                "sound \"" + assets_->Describe(kSounds + clip) + "\" cannot be loaded (" +
                    assets_->Reason(kSounds + clip, why) + "); it stays silent");
}

std::shared_ptr<const PcmClip> SdlAudioDevice::LoadClip(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    std::string why;
    std::shared_ptr<const PcmClip> loaded = LoadWav(*assets_, kSounds + clip, kRate, why);
    if (loaded == nullptr) Warn(clip, why);
    clips_[clip] = loaded;
    return loaded;
}

std::unique_ptr<SampleStream> SdlAudioDevice::OpenStream(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end() && it->second == nullptr) return nullptr;
    std::string why;
    std::unique_ptr<SampleStream> s = OpenWavStream(*assets_, kSounds + clip, kRate, why);
    if (!why.empty()) {
        // Refused for good: LoadClip answers nullptr from now on.
        Warn(clip, why);
        clips_[clip] = nullptr;
    }
    return s;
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
    const int heard = d.mixer_.Mix(o, frames);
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
