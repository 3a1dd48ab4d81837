// Easing curves shared by the animations and the UI: progress u in 0..1 to eased progress.
#pragma once

namespace engine {

enum class Ease {
    Linear,
    Stepped,     // holds 0 until the end (a key that jumps)
    EaseIn,      // cubic
    EaseOut,     // cubic
    EaseInOut,   // cubic
    BackOut,     // overshoots by about 10 % and settles: a piece snapping into place
    InOutQuint,  // a list scrolled to a row
    OutQuint,
};

// u is clamped to 0..1 first.
float EaseValue(Ease ease, float u);

}  // namespace engine
