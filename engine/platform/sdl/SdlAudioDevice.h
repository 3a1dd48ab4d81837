// Sound through SDL's audio output: a small mixer with one voice per source; silent when there
// is no audio device.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudioSource.h"
#include "engine/audio/Mixer.h"
#include "engine/platform/AssetSource.h"

namespace engine {

// Who opens, pauses and closes the output as sounds come and go.
enum class SdlAudioKeeper {
    kThread,    // a thread of the device's own
    kMainLoop,  // no thread: Tend() from the loop; in a browser the device sets its own timers
};

struct SdlAudioOptions {
    bool silent = false;  // open no device at all
    // SDL's audio is started and the device opened by Start(), not here: a window opens sooner
    // without them. Until then the sounds wait, held (see SdlAudioDevice::Start).
    bool openLater = false;
    int closeAfterMs = 2000;
#ifdef __EMSCRIPTEN__
    // A page without threads: the browser calls the mixer between the loop's frames.
    SdlAudioKeeper keeper = SdlAudioKeeper::kMainLoop;
#else
    SdlAudioKeeper keeper = SdlAudioKeeper::kThread;
#endif
    // The time the pause, the close and the muted voices go by; empty: the steady clock. The
    // thread keeper waits by the steady clock, so another one suits the main-loop keeper only.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// Clips are the WAV entries `sounds/<clip>` of the assets at `assetsDir` (a folder or an
// archive: see OpenAssets). Short clips are loaded whole on their first Play
// and kept; long ones (the music) are read from their file as they play, so their seconds of
// sound are never held in memory. Opening no device (none present, or `silent` asked for) makes
// every source a silent one that keeps game time, with one warning line in the first case; it
// never fails. While nothing is heard (no voice playing, or only muted ones) the device is
// paused and, `closeAfterMs` later, closed, so a still game with its music off wakes nothing;
// the next sound heard opens it again and plays from its first sample. Muted voices keep time by
// the clock meanwhile. A clip that cannot be loaded (missing, malformed, cut shorter than its
// header says, or without one whole sample) is warned about once, naming its file, and its sources
// stay silent while the game plays on. Clips are 16-bit PCM or IMA ADPCM (the music, a quarter
// of the size); both are mixed as 16-bit PCM.
//
// Our own mixer rather than SDL_mixer: that library's codec dependencies alone cost more memory
// and start-up time than the whole game may spend, and the game ships plain WAV.
class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kCloseAfterMs = 2000;
    explicit SdlAudioDevice(std::string assetsDir, bool silent = false,
                            int closeAfterMs = kCloseAfterMs);
    SdlAudioDevice(std::string assetsDir, SdlAudioOptions options);
    // Sources made here must be gone by then.
    ~SdlAudioDevice() override;
    // With `openLater`: starts SDL's audio and opens the device, on the thread that drives SDL
    // (its audio start is not safe beside the window's). Sounds played before wait as held ones
    // do and are heard from their first sample now. Without a device the game stays silent, its
    // voices keeping time by the clock, with one warning. Once only; a no-op otherwise.
    void Start();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::unique_ptr<AudioSource> CreateSource() override;
    // Held, the output is paused (then closed, as when nothing is heard) and every voice keeps
    // its place, muted ones too; let go, they play on from there.
    void SetHeld(bool held) override;
    bool held() const override;
    // Forgets the clips loaded whole; a voice playing one keeps it until it stops.
    void ReleaseMemory() override;
    // For tests: the clips loaded whole and kept.
    std::size_t keptClips() const;
    // True when nothing reaches a speaker (with `openLater`: known once started).
    bool silent() const { return !available_ || none_; }

    // Clips at least this long (as the sound records give them) are read as they play.
    static constexpr float kStreamSeconds = 8;
    static constexpr int kRate = 44100;

    // For tests: how many sources are reading their clip from its file right now.
    int streamingVoices() const;
    // True while nothing is heard (or there is no device): the mixer is not called.
    bool outputPaused() const;
    // Whether the SDL device is open just now.
    bool outputOpen() const;
    // Whether SDL is calling the mixer just now (open and not paused).
    bool outputRunning() const;
    // For tests: how many times SDL called the mixer, and how many of those heard something.
    std::int64_t mixCalls() const { return mixCalls_; }
    std::int64_t audibleMixCalls() const { return audibleMixCalls_; }

    // With the main-loop keeper: opens, starts, pauses and closes the output as the sounds ask,
    // and says when it next has something to do if nothing else changes (nullopt: only after a
    // sound starts or ends). Cheap when there is nothing to do; a no-op with the thread keeper.
    std::optional<std::chrono::steady_clock::time_point> Tend();

    // The mixer held still for as long as this lives, for the sources. On a paused output the
    // muted voices first catch up with the time that passed; let go, a voice heard again resumes
    // the output. Drop what the mixer hands back (Mixer::Released) only after it is let go.
    class MixerLock {
    public:
        explicit MixerLock(const SdlAudioDevice& device) : device_(device) { device_.Lock(); }
        ~MixerLock() { device_.Unlock(); }
        MixerLock(const MixerLock&) = delete;
        MixerLock& operator=(const MixerLock&) = delete;
        Mixer* operator->() const { return &device_.mixer_; }

    private:
        const SdlAudioDevice& device_;
    };

    // For the sources, without the mixer held. The clip loaded whole (nullptr: cannot be,
    // warned once).
    std::shared_ptr<const PcmClip> LoadClip(const std::string& clip);
    // `clip` read from its file as it plays; nullptr if the file is neither 16-bit PCM nor IMA
    // ADPCM in whole blocks at the output rate, or is refused (then LoadClip refuses it too).
    std::unique_ptr<SampleStream> OpenStream(const std::string& clip);

private:
    static void Mix(void* self, std::uint8_t* out, int bytes);
    // MixerLock's.
    void Lock() const;
    void Unlock() const;
    std::uint32_t Open();
    // The keeper's one step at a time, shared by the thread and Tend: what to do next, decided
    // with the mixer held, then done with it let go around SDL's calls.
    enum class Step { kOpen, kRun, kPause, kClose, kWait, kDone };
    struct Next {
        Step step;
        std::optional<std::chrono::steady_clock::time_point> until;  // kWait: when to look again
    };
    Next Decide() const;
    void Perform(Step step, std::unique_lock<std::mutex>& lock);
    void Keep();
    // Tells the keeper something changed (the mixer held or not).
    void Poke() const;
    // With the mixer held.
    bool AnyAudible() const;
    void CatchUp() const;

    using Steady = std::chrono::steady_clock;
    Steady::time_point Now() const { return clock_ ? clock_() : Steady::now(); }
    void Warn(const std::string& clip, const std::string& why);

    // SDL's audio started and the device opened; 0 (and why) when there is none.
    std::uint32_t StartOutput(std::string& why);
    // Keeps the opened device and starts its keeper.
    void Opened(std::uint32_t output);

    std::unique_ptr<AssetSource> assets_;
    bool available_ = false;     // a device opened at start-up, or one still to be (openLater)
    bool audioStarted_ = false;  // SDL's audio subsystem is ours to quit
    // With openLater: Start not called yet (the voices held meanwhile); none found then (the
    // voices made before keep time by the clock, unheard). Changed with the mixer held.
    bool waiting_ = false;
    bool none_ = false;
    std::uint32_t output_ = 0;  // SDL audio device id; 0: closed. Changed by the keeper.
    HeadlessAudioDevice quiet_;
    std::map<std::string, std::shared_ptr<const PcmClip>> clips_;
    std::vector<std::string> warned_;
    // Used only with mutex_ held. Mutable: taking the lock catches the muted voices up.
    mutable Mixer mixer_;
    Steady::duration closeAfter_;
    SdlAudioKeeper keeper_ = SdlAudioKeeper::kThread;
    std::function<Steady::time_point()> clock_;
    // The mixer's lock: its voices, the pause and the device id.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;  // the pause or quit_ changed
    mutable bool paused_ = false;              // nothing heard; the mixer is not needed
    bool held_ = false;                        // SetHeld: nothing moves on
    mutable Steady::time_point pausedAt_;      // what the muted voices caught up to
    mutable Steady::time_point quietSince_;    // when the pause began
    bool quit_ = false;
    bool running_ = false;     // the SDL device unpaused; the keeper's
    bool warnedOpen_ = false;  // the keeper's
    std::atomic<std::int64_t> mixCalls_{0}, audibleMixCalls_{0};
    std::thread thread_;
#ifdef __EMSCRIPTEN__
    mutable long timer_ = 0;  // the browser timeout that tends next; 0: none
    mutable double timerDue_ = 0;
    void WakeAt(double ms) const;
#endif
};

}  // namespace engine
