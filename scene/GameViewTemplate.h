// The game screen's template ("View/GameView"): the controls around the board and tray, the
// settings panel, the hint marks, the win presentation and a place kept for the mascot.
#pragma once

#include "engine/core/Template.h"

namespace scene {

// The canvas's sprite set of the ten digits, in order 0 to 9.
inline constexpr const char* kDigitSet = "digits";

engine::Template GameViewTemplate();

}  // namespace scene
