// Audio source settings and the default device.
#include "engine/audio/AudioSource.h"

#include "engine/audio/HeadlessAudioSource.h"

namespace engine {
namespace {

// Passes volume and mute changes on through OnMixChanged, and resolves the default device from one
// process-wide pointer that Default reads afresh on each call.
AudioDevice*& ChosenDevice() {
    static AudioDevice* device = nullptr;
    return device;
}

}  // namespace

void AudioSource::SetClip(AudioClip clip) {
    if (clip == clip_) return;
    // Stops while clip_ still names the old sound. An equal clip has already returned above, so
    // setting it again does not interrupt playback.
    if (isPlaying()) Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    OnMixChanged();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    OnMixChanged();
}

AudioDevice& AudioDevice::Default() {
    static HeadlessAudioDevice silent;
    AudioDevice* chosen = ChosenDevice();
    return chosen != nullptr ? *chosen : silent;
}

void AudioDevice::SetDefault(AudioDevice* device) {
    ChosenDevice() = device;
}

}  // namespace engine
