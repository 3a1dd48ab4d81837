// Sound registry: building the sources, playing by use name, the two mute switches.
#include "game/audio/AudioManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/save/GameDataManager.h"
#include "game/support/DebugHelper.h"

namespace {

const std::string kBgm = "BGM";

}  // namespace

engine::InstanceSlot<AudioManager> AudioManager::instance;

AudioManager* AudioManager::Instance() {
    return instance.Get();
}

// The order matters: both switches work by walking audioObjectDic, so the sources must be built
// before the saved settings are applied. Without a data manager, the defaults of GameSetting are
// used.
void AudioManager::Initialized() {
    audioObjectDic.clear();
    AudioListInit();
    GameDataManager* data = GameDataManager::Instance();
    const GameSetting setting = data != nullptr ? data->nowGameSetting : GameSetting{};
    SetBgmObjectState(setting.bgmState);
    SetAudioObjectState(setting.soundState);
}

void AudioManager::AudioListInit() {
    for (const SoundObject& record : soundObjectList) {
        // Checked before anything is created, so a duplicate leaves no extra child object and the
        // first record keeps the name.
        if (audioObjectDic.contains(record.audioUse)) {
            // Not through DebugHelper: broken sound data should show in release builds too.
            engine::PlatformLog(engine::LogSeverity::Error,
                                "AudioManager: duplicate sound use name \"" + record.audioUse +
                                    "\"; the later record is ignored");
            continue;
        }
        // The child object is named after the clip, while lookups go by the use name, so the two
        // may differ.
        engine::GameObject& child = scene().CreateGameObject(record.clip.name, &transform());
        auto& source =
            child.AddComponent<engine::AudioSourceComponent>([&](engine::AudioSourceComponent& s) {
                s.device = device;
                s.SetClip(record.clip);
                s.SetVolume(record.volume);
                s.SetLoop(record.loop);
                s.playOnAwake = record.PlayOnAwake;
            });
        // The source plays on its own once enabled; this covers a build batch delaying that.
        if (record.PlayOnAwake && !source.isPlaying()) source.Play();
        audioObjectDic[record.audioUse] = scene().HandleOf(source);
    }
}

// No live registry, an unknown name and a source destroyed since all end in the same log line and
// nullptr; callers need only the null check.
engine::AudioSourceComponent* AudioManager::FindSource(const std::string& name) {
    if (AudioManager* m = Instance()) {
        auto it = m->audioObjectDic.find(name);
        if (it != m->audioObjectDic.end()) {
            if (engine::AudioSourceComponent* s = it->second.get()) return s;
        }
    }
    // The message says that the audio with this name does not exist.
    DebugHelper::LogError("不存在" + name + "音频");
    return nullptr;
}

void AudioManager::PlaySounds(const std::string& name, bool iswait) {
    engine::AudioSourceComponent* source = FindSource(name);
    if (source == nullptr) return;
    // The request is dropped, not queued: nothing plays later when the current sound ends.
    if (iswait && source->isPlaying()) return;
    source->Play();
}

void AudioManager::StopAudio(const std::string& name) {
    if (engine::AudioSourceComponent* source = FindSource(name)) source->Stop();
}

// Looks the music up directly instead of through FindSource, so a sound list without "BGM" is
// accepted without an error in the log. The state means "on", hence the inverted mute.
void AudioManager::SetBgmObjectState(bool state) {
    auto it = audioObjectDic.find(kBgm);
    if (it == audioObjectDic.end()) return;
    if (engine::AudioSourceComponent* s = it->second.get()) s->SetMute(!state);
}

void AudioManager::SetAudioObjectState(bool state) {
    for (auto& [use, handle] : audioObjectDic) {
        // Music has its own switch, so turning sounds off must not touch it.
        if (use == kBgm) continue;
        if (engine::AudioSourceComponent* s = handle.get()) s->SetMute(!state);
    }
}
