// Recording audio sources.
#include "engine/audio/HeadlessAudioSource.h"

#include <cmath>

namespace engine {
// Play logs the clip with its current settings and rewinds; Advance then moves the position by
// game time alone.
void HeadlessAudioSource::Play() {
    if (clip().empty()) return;
    log_->push_back({clip().name, volume(), loop(), mute()});
    playing_ = true;
    position_ = 0;
}

void HeadlessAudioSource::Advance(float seconds) {
    if (!playing_ || seconds <= 0 || (held_ && *held_)) return;
    position_ += seconds;
    const float length = clip().length;
    if (length <= 0) return;
    if (loop()) {
        // The remainder copes with a step longer than the clip: at length 2, position 6.5 wraps to
        // 0.5.
        position_ = std::fmod(position_, length);
    } else if (position_ >= length) {
        playing_ = false;
        position_ = 0;
    }
}

}  // namespace engine
