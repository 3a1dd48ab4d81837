// The cue board: one method per game moment, each playing a fixed or composed use name.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

class AudioController : public engine::Component {
public:
    // Reused to compose use names from numbers; empty between cues.
    std::string audioName;

    void PlayButtonClickAudio();
    void PlayStartGameAudio();
    void PlayDragAudio();
    void PlayPlaceAudio();
    void PlayDestroyLineAudio();
    void PlayFinishAudio();
    // "Combo1" to "Combo5"; counts above 5 use "Combo5".
    void Play_Combo_Audio(std::int32_t comboNum);
    // 1: "DestroyLine", 2: "Good", 3: "Nice", 4: "Great", 5 or more: "Amazing"; none below 1.
    void PlayDestroyLineLevelAudio(std::int32_t destoryLine);
    void PlayNoSapceAudio();
    void PlayFailedAudio();
    void PlayCountAudio();
    void PlayEatAudio();

private:
    void PlayComposed(const std::string& name);
};
