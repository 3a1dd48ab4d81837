// Sound through SDL's audio output: a small mixer with one voice per source; silent when there
// is no audio device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/HeadlessAudioSource.h"

namespace engine {

// Clips are WAV files in `<assetsDir>/sounds/`. Short clips are loaded whole on their first Play
// and kept; long ones (the music) are read from their file as they play, so their seconds of
// sound are never held in memory. Opening no device (none present, or `silent` asked for) makes
// every source a silent one that keeps game time, with one warning line in the first case; it
// never fails. While nothing is heard (no voice playing, or only muted ones) the device is
// paused and, `closeAfterMs` later, closed, so a still game with its music off wakes nothing;
// the next sound heard opens it again and plays from its first sample. Muted voices keep time by
// the clock meanwhile. A clip that cannot be loaded (missing, malformed, cut shorter than its
// header says, or without one whole sample) is warned about once, naming its file, and its sources
// stay silent while the game plays on.
//
// Our own mixer rather than SDL_mixer: that library's codec dependencies alone cost more memory
// and start-up time than the whole game may spend, and the game ships plain WAV.
class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kCloseAfterMs = 2000;
    explicit SdlAudioDevice(std::string assetsDir, bool silent = false,
                            int closeAfterMs = kCloseAfterMs);
    // Sources made here must be gone by then.
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    std::unique_ptr<AudioSource> CreateSource() override;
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

    struct Clip;
    struct Voice;
    // For the sources. The clip loaded whole (nullptr: cannot be, warned once).
    std::shared_ptr<const Clip> LoadClip(const std::string& clip);
    // A voice reading `clip` from its file; false (nothing changed) if the file is not 16-bit
    // PCM at the output rate, or is refused (then LoadClip refuses it too).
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
    void Keep();
    // With the mixer held.
    bool AnyAudible() const;
    void CatchUp() const;

    using Steady = std::chrono::steady_clock;
    void Warn(const std::string& clip, const std::string& why);

    std::string soundsDir_;
    bool available_ = false;    // a device opened at start-up
    std::uint32_t output_ = 0;  // SDL audio device id; 0: closed. Changed by the keeper.
    HeadlessAudioDevice quiet_;
    std::map<std::string, std::shared_ptr<const Clip>> clips_;
    std::vector<std::string> warned_;
    std::vector<std::unique_ptr<Voice>> voices_;  // changed only with the mixer held
    std::vector<float> mix_;                      // the mixer thread's scratch
    Steady::duration closeAfter_;
    // The mixer's lock: voices, the pause and the device id. Mutable: Lock catches up.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;  // the pause or quit_ changed
    mutable bool paused_ = false;              // nothing heard; the mixer is not needed
    mutable Steady::time_point pausedAt_;      // what the muted voices caught up to
    Steady::time_point quietSince_;            // when the pause began
    bool quit_ = false;
    std::thread keeper_;
};

}  // namespace engine
