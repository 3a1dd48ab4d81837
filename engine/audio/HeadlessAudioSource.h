// Audio for tests and the headless runner: sources that record what they were asked to play.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"

namespace engine {

// One Play, with the settings it was made with.
struct PlayRecord {
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool muted = false;
    bool operator==(const PlayRecord&) const = default;
};

using PlayLog = std::vector<PlayRecord>;

// Plays nothing aloud. Keeps playing until Stop; a clip that does not loop and has a known
// length also ends once that much game time has been advanced. While `held` (its device's) is
// set, time passes it by.
class HeadlessAudioSource : public AudioSource {
public:
    explicit HeadlessAudioSource(std::shared_ptr<PlayLog> log,
                                 std::shared_ptr<const std::atomic<bool>> held = nullptr)
        : log_(std::move(log)), held_(std::move(held)) {}

    void Play() override;
    void Stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    void Advance(float seconds) override;
    // Seconds into the clip.
    float position() const { return position_; }

private:
    std::shared_ptr<PlayLog> log_;
    std::shared_ptr<const std::atomic<bool>> held_;
    bool playing_ = false;
    float position_ = 0;
};

// Makes recording sources that share one play log.
class HeadlessAudioDevice : public AudioDevice {
public:
    std::unique_ptr<AudioSource> CreateSource() override {
        return std::make_unique<HeadlessAudioSource>(log_, held_);
    }
    void SetHeld(bool held) override { *held_ = held; }
    bool held() const override { return *held_; }
    // Every Play of every source made here, in order. Valid until the next Play or Clear.
    const PlayLog& plays() const { return *log_; }
    void ClearPlays() { log_->clear(); }

private:
    std::shared_ptr<PlayLog> log_ = std::make_shared<PlayLog>();
    std::shared_ptr<std::atomic<bool>> held_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace engine
