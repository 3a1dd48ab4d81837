// Cue board: which use name each game moment plays, and whether it waits for itself.
#include "game/audio/AudioController.h"

#include <algorithm>

#include "game/audio/AudioManager.h"
#include "game/support/DebugHelper.h"

// Passing false restarts the sound even while it is playing, so each of several quick clicks is
// heard from the start.
void AudioController::PlayButtonClickAudio() {
    AudioManager::PlaySounds("ButtonClick", false);
}

void AudioController::PlayStartGameAudio() {
    AudioManager::PlaySounds("StartGame", false);
}

void AudioController::PlayDragAudio() {
    AudioManager::PlaySounds("Drag", false);
}

void AudioController::PlayPlaceAudio() {
    AudioManager::PlaySounds("Place", false);
}

// Passing true leaves a sound that is still playing alone, so lines cleared in quick succession do
// not cut it off.
void AudioController::PlayDestroyLineAudio() {
    AudioManager::PlaySounds("DestroyLine", true);
}

void AudioController::PlayFinishAudio() {
    AudioManager::PlaySounds("Finish", false);
}

// Only the upper end is limited: 3 plays "Combo3", while 8 becomes 5 and plays "Combo5".
void AudioController::Play_Combo_Audio(std::int32_t comboNum) {
    PlayComposed(DebugHelper::Format("Combo{0}", {std::to_string(std::min(comboNum, 5))}));
}

void AudioController::PlayDestroyLineLevelAudio(std::int32_t destoryLine) {
    if (destoryLine <= 0) return;
    switch (destoryLine) {
        case 1:
            PlayDestroyLineAudio();
            break;
        case 2:
            PlayComposed("Good");
            break;
        case 3:
            PlayComposed("Nice");
            break;
        case 4:
            PlayComposed("Great");
            break;
        default:
            PlayComposed("Amazing");
            break;
    }
}

void AudioController::PlayNoSapceAudio() {
    AudioManager::PlaySounds("NoSapce", false);
}

void AudioController::PlayFailedAudio() {
    AudioManager::PlaySounds("Failed", false);
}

void AudioController::PlayCountAudio() {
    AudioManager::PlaySounds("count", false);
}

void AudioController::PlayEatAudio() {
    AudioManager::PlaySounds("eat", true);
}

// Composed names all wait for a sound still playing.
void AudioController::PlayComposed(const std::string& name) {
    // Cleared before name is read, so name must not refer to audioName itself, or the cue would be
    // lost.
    audioName.clear();
    audioName += name;
    if (!audioName.empty()) AudioManager::PlaySounds(audioName, true);
    // Restores the rule that the member is empty between cues.
    audioName.clear();
}
