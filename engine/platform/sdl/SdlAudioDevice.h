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
#include "engine/platform/AssetSource.h"

namespace engine {

// Who opens, pauses and closes the output as sounds come and go.
enum class SdlAudioKeeper {
    kThread,    // a thread of the device's own
    kMainLoop,  // no thread: Tend() from the loop; in a browser the device sets its own timers
};

struct SdlAudioOptions {
    bool silent = false;  // open no device at all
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
    // True when nothing reaches a speaker.
    bool silent() const { return !available_; }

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

    struct Clip;
    struct Voice;
    // For the sources. The clip loaded whole (nullptr: cannot be, warned once).
    std::shared_ptr<const Clip> LoadClip(const std::string& clip);
    // A voice reading `clip` from its file; false (nothing changed) if the file is neither 16-bit
    // PCM nor IMA ADPCM in whole blocks at the output rate, or is refused (then LoadClip refuses
    // it too).
    bool StartStream(Voice& voice, const std::string& clip);
    Voice& AddVoice();
    void RemoveVoice(Voice& voice);
    // Holds the mixer still while a voice changes. On a paused device the muted voices first
    // catch up with the time that passed; a voice heard again resumes the device.
    void Lock() const;
    void Unlock() const;

private:
    static void Mix(void* self, std::uint8_t* out, int bytes);
    // Moves a playing voice on by `frames` without reading or mixing it.
    static void Skip(Voice& v, std::int64_t frames);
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

    std::unique_ptr<AssetSource> assets_;
    bool available_ = false;    // a device opened at start-up
    std::uint32_t output_ = 0;  // SDL audio device id; 0: closed. Changed by the keeper.
    HeadlessAudioDevice quiet_;
    std::map<std::string, std::shared_ptr<const Clip>> clips_;
    std::vector<std::string> warned_;
    std::vector<std::unique_ptr<Voice>> voices_;  // changed only with the mixer held
    std::vector<float> mix_;                      // the mixer thread's scratch
    Steady::duration closeAfter_;
    SdlAudioKeeper keeper_ = SdlAudioKeeper::kThread;
    std::function<Steady::time_point()> clock_;
    // The mixer's lock: voices, the pause and the device id. Mutable: Lock catches up.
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
