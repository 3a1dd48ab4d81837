// The desktop's mouse as the game sees it: the left button is touch 0 and the mouse source at once.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/InputState.h"

namespace engine {

// A mouse acts as one finger, so the touch path serves mouse and touch screens alike, and the
// mouse source hears the same presses. The window and the scripted runner both feed the game
// through this, so a script's mouse plays exactly as the window's does.
class MouseAsTouch {
public:
    void Down(InputState& in, Vector2 p) {
        if (held_) return;
        held_ = true;
        in.TouchDown(0, p);
        in.MouseDown(p);
    }
    // Without the button held only the mouse source moves.
    void Move(InputState& in, Vector2 p) {
        in.MouseMove(p);
        if (held_) in.TouchMove(0, p);
    }
    void Up(InputState& in, Vector2 p) {
        if (!held_) return;
        held_ = false;
        in.TouchUp(0, p);
        in.MouseUp(p);
    }
    bool held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace engine
