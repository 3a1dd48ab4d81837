// The sound registry: one audio source per sound record, played and muted by use name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Scene.h"

class AudioManager : public engine::Component {
public:
    struct SoundObject {
        std::string audioUse;  // unique within the list; "BGM" is the music
        engine::AudioClip clip;
        float volume = 1.0f;
        bool PlayOnAwake = false;
        bool loop = false;
    };

    std::vector<SoundObject> soundObjectList;
    // Filled by Initialized; fixed for the rest of the run.
    std::map<std::string, engine::Handle<engine::AudioSourceComponent>> audioObjectDic;
    // Where the sources play; nullptr: engine::AudioDevice::Default(). Read by Initialized.
    engine::AudioDevice* device = nullptr;

    // The live registry of the active scene, or nullptr.
    static AudioManager* Instance();

    // Builds the sources and applies the saved sound and music switches. Called once.
    void Initialized();

    // Plays the source under `name` from its start; with `iswait`, only if it is not playing.
    static void PlaySounds(const std::string& name, bool iswait);
    static void StopAudio(const std::string& name);

    // Mute only, never stop: a muted source keeps playing and keeps its position.
    void SetBgmObjectState(bool state);
    void SetAudioObjectState(bool state);

private:
    void AudioListInit();
    // The live source under `name`, or nullptr after logging that it is missing.
    static engine::AudioSourceComponent* FindSource(const std::string& name);

    static engine::InstanceSlot<AudioManager> instance;
};
