// Drives a scene frame by frame from a clock.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"

namespace engine {

class FrameLoop {
public:
    FrameLoop(Scene& scene, Clock& clock) : scene_(scene), clock_(clock) {}
    // Runs one frame with the clock's elapsed time.
    void RunFrame() { scene_.Tick(clock_.NextFrameMicros()); }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i)
            RunFrame();
    }

private:
    Scene& scene_;
    Clock& clock_;
};

}  // namespace engine
