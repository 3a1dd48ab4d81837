// The guided first game's pointer: over and over its hand (the object's first child) shows the
// taps that turn the first tray piece, then the drag that takes it to its place on the board.
// It rests on the piece for a moment first and after a few showings, so a still screen stays
// still.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace scene {

class TeachPointer : public engine::Component {
public:
    int taps = 0;  // quarter turns the first piece needs before it fits

    // Seconds of one showing.
    float CycleSeconds() const;

protected:
    void OnEnable() override;
    void Update() override;

    // Poses a second of the drag and the fade (the taps and the pause show a frame at each
    // change of the press alone). A pointer's glide reads as smooth at half the display's rate,
    // and every pose costs the battery a frame.
    static constexpr int kPosesPerSecond = 30;

private:
    double shownAt_ = 0;
    engine::Pacer pacer_{kPosesPerSecond};
};

}  // namespace scene
