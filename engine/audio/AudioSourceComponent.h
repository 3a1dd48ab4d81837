// A scene component that owns one audio source, made from a device when it is created.
#pragma once

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace engine {

// Settings made before the component is created (in AddComponent's configure step) are
// kept and handed to the source when it is made. The source advances by the scene's game
// time each frame; disabling the component or its object stops it.
class AudioSourceComponent : public Component {
public:
    // The device to make the source from; nullptr: AudioDevice::Default(). Read at creation.
    AudioDevice* device = nullptr;
    bool playOnAwake = false;  // play whenever the component becomes enabled

    const AudioClip& clip() const { return source_ ? source_->clip() : clip_; }
    void SetClip(AudioClip clip);
    float volume() const { return source_ ? source_->volume() : volume_; }
    void SetVolume(float volume);
    bool loop() const { return source_ ? source_->loop() : loop_; }
    void SetLoop(bool loop);
    bool mute() const { return source_ ? source_->mute() : mute_; }
    void SetMute(bool mute);

    // Do nothing until the component has been created.
    void Play();
    void Stop();
    bool isPlaying() const { return source_ && source_->isPlaying(); }

    // The source; nullptr before the component has been created. Valid while it lives.
    AudioSource* source() const { return source_.get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    std::unique_ptr<AudioSource> source_;
    AudioClip clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool mute_ = false;
};

}  // namespace engine
