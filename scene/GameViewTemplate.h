// The game screen's template ("View/GameView"): the controls around the board and tray, the
// settings panel, the hint marks, the win presentation and a place kept for the mascot.
#pragma once

#include "engine/core/Template.h"

namespace scene {

class MascotBuilder;

// The canvas's sprite set of the ten digits, in order 0 to 9.
inline constexpr const char* kDigitSet = "digits";

// The mascot stands in the screen's "MascotSpot" when a builder is given (it must outlive the
// template's screens).
engine::Template GameViewTemplate(const MascotBuilder* mascot);

}  // namespace scene
