// The audio interfaces: a clip reference, a playable source, and the device that makes sources.
#pragma once

#include <memory>
#include <string>

namespace engine {

// A sound asset by name, with its length when known (0: unknown).
struct AudioClip {
    std::string name;
    float length = 0;  // seconds

    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// One voice: a clip with its volume, loop and mute settings. Muting silences it without
// stopping it, so a muted source keeps playing and keeps its position.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    const AudioClip& clip() const { return clip_; }
    // A new clip stops the one playing.
    void SetClip(AudioClip clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute);

    // Plays the clip from its start, restarting it if it is playing. No clip: nothing.
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // True from Play until Stop, or until a clip that does not loop has played out.
    virtual bool isPlaying() const = 0;
    // Game time that passed. Sources whose backend keeps its own time ignore it.
    virtual void Advance(float /*seconds*/) {}

protected:
    // Called after the volume or mute changes, to reach a sound already playing.
    virtual void OnMixChanged() {}

private:
    AudioClip clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
};

// The output the sources play through.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual std::unique_ptr<AudioSource> CreateSource() = 0;

    // Holds every sound still (the app went to the background, an ad covers the game) or lets
    // them go on: while held nothing is heard and no sound moves on; let go, each goes on from
    // where it stood.
    virtual void SetHeld(bool /*held*/) {}
    virtual bool held() const { return false; }
    // Lets go of what is made again when next needed (clips decoded whole); what plays plays on.
    virtual void ReleaseMemory() {}

    // The device that components use when none is given: the one set here, else a silent
    // recording device. The device must outlive the sources it makes.
    static AudioDevice& Default();
    static void SetDefault(AudioDevice* device);
};

}  // namespace engine
