// Audio source component: pending settings, creation from a device, game-time advance.
#include "engine/audio/AudioSourceComponent.h"

#include "engine/core/Scene.h"

namespace engine {

// Settings go to the component's own fields until Awake makes the source, and straight to the
// source afterwards, when the fields are no longer read. Awake has to run before OnEnable, whose
// Play would otherwise find no source and do nothing.
void AudioSourceComponent::SetClip(AudioClip clip) {
    if (source_) {
        source_->SetClip(std::move(clip));
    } else {
        clip_ = std::move(clip);
    }
}

void AudioSourceComponent::SetVolume(float volume) {
    if (source_) {
        source_->SetVolume(volume);
    } else {
        // Kept unclamped until the source clamps it in Awake, so after SetVolume(2) volume() reads
        // 2 before creation and 1 after.
        volume_ = volume;
    }
}

void AudioSourceComponent::SetLoop(bool loop) {
    if (source_) {
        source_->SetLoop(loop);
    } else {
        loop_ = loop;
    }
}

void AudioSourceComponent::SetMute(bool mute) {
    if (source_) {
        source_->SetMute(mute);
    } else {
        mute_ = mute;
    }
}

void AudioSourceComponent::Play() {
    if (source_) source_->Play();
}

void AudioSourceComponent::Stop() {
    if (source_) source_->Stop();
}

void AudioSourceComponent::Awake() {
    AudioDevice& d = device != nullptr ? *device : AudioDevice::Default();
    source_ = d.CreateSource();
    // The pending clip can be moved out because clip() and SetClip use source_ from here on.
    source_->SetClip(std::move(clip_));
    source_->SetVolume(volume_);
    source_->SetLoop(loop_);
    source_->SetMute(mute_);
}

void AudioSourceComponent::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSourceComponent::Update() {
    if (source_) source_->Advance(scene().deltaTime());
}

void AudioSourceComponent::OnDisable() {
    Stop();
}

}  // namespace engine
