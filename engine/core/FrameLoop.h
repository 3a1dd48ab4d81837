// Drives a scene frame by frame from a clock, and says how long a front end may wait for input
// between frames while the picture stands still.
#pragma once

#include <cstdint>

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"

namespace engine {

// Every front end (window, headless runner, tests, later Android and the web) runs its frames
// through one of these, so they all step the game the same way.
class FrameLoop {
public:
    // An unchanged picture keeps the frame rate for this many frames (something may be about to
    // move), then the loop waits for input or the next due routine. Work posted to the dispatch
    // queue from another thread wakes it through the queue's wake hook, which the front end
    // sets. Time kept outside routines (a still picture that changes later by itself) is caught
    // up with at least this often; a long wait keeps a still screen off the processor.
    static constexpr int kSettleFrames = 3;
    static constexpr int kIdleWakeMs = 1000;

    // Both must outlive the loop.
    FrameLoop(Scene& scene, Clock& clock) : scene_(scene), clock_(clock) {}

    // Runs one frame with the clock's elapsed time.
    void RunFrame() {
        scene_.Tick(clock_.NextFrameMicros());
        ++frames_;
    }
    void RunFrames(std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i)
            RunFrame();
    }
    // Frames run so far.
    std::int64_t frames() const { return frames_; }
    // The longest wait on a still screen (at least 1 ms); kIdleWakeMs unless set.
    void SetIdleWakeMs(int ms) { idleWakeMs_ = ms > 0 ? ms : 1; }

    // After a frame: how many milliseconds the front end may block waiting for input before it
    // runs the next one. 0 when the picture changed (draw and go on) or work waits in the
    // dispatch queue; one frame period while it settles; then until the next routine waiting
    // for time is due (one waiting for frames runs on whatever frame comes next), at most the
    // idle wake.
    int IdleWaitMs(bool pictureChanged) {
        if (pictureChanged) {
            unchanged_ = 0;
            return 0;
        }
        if (!scene_.dispatch().Empty()) return 0;
        ++unchanged_;
        if (unchanged_ < kSettleFrames)
            return 1000 / (scene_.targetFrameRate() > 0 ? scene_.targetFrameRate() : 60);
        int wait = idleWakeMs_;
        if (auto due = scene_.scheduler().NextDueMicros(); due && *due > scene_.timeMicros()) {
            const std::int64_t ms = (*due - scene_.timeMicros() + 999) / 1000;
            if (ms < wait) wait = static_cast<int>(ms);
        }
        return wait;
    }

private:
    Scene& scene_;
    Clock& clock_;
    std::int64_t frames_ = 0;
    int unchanged_ = 0;
    int idleWakeMs_ = kIdleWakeMs;
};

}  // namespace engine
