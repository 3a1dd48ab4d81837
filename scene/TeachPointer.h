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

    // Poses a second: the drag glides across the board at the full rate; the taps (a press that
    // flips twice a slot) and the fade show the same at half of it.
    static constexpr int kDragPosesPerSecond = 60;
    static constexpr int kPosesPerSecond = 30;

private:
    double shownAt_ = 0;
    engine::Pacer pacer_{kPosesPerSecond};
};

}  // namespace scene
