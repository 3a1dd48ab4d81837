// Drives a scene frame by frame from a clock, and says how long a front end may wait for input
// between frames while the picture stands still.
#pragma once

#include <algorithm>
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
    // sets. Time kept outside routines (an animation holding a pose) is caught up with once,
    // this long after the picture last changed; a picture still by then waits for input alone,
    // so a still screen wakes nothing.
    static constexpr int kSettleFrames = 3;
    static constexpr int kIdleWakeMs = 1000;
    // The wait that ends only with input or posted work.
    static constexpr int kWaitForever = -1;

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
    // A still screen wakes at least every `ms` (at least 1) instead of waiting for input alone:
    // counted frames keep coming.
    void SetIdleWakeMs(int ms) { idleWakeMs_ = ms > 0 ? ms : 1; }

    // After a frame: how many milliseconds the front end may block waiting for input before it
    // runs the next one, or kWaitForever. 0 when the picture changed (draw and go on) or work
    // waits in the dispatch queue; one frame period while it settles; then until the next
    // routine waiting for time is due (one waiting for frames runs on whatever frame comes
    // next) or the catch-up wake, whichever is sooner; after that, for input alone. Frames that
    // paced motion asked for (Scene::WantFrameAt) come on time; a picture whose only change is
    // such motion (`pacedOnly`) is drawn and then waits as a still one would.
    int IdleWaitMs(bool pictureChanged, bool pacedOnly = false) {
        // Frame time: it goes on while game time is held, so the catch-up still comes.
        const std::int64_t now = scene_.realTimeMicros();
        if (pictureChanged && !pacedOnly) {
            unchanged_ = 0;
            changedAt_ = now;
            return 0;
        }
        if (!scene_.dispatch().Empty()) return 0;
        ++unchanged_;
        if (unchanged_ < kSettleFrames)
            return 1000 / (scene_.targetFrameRate() > 0 ? scene_.targetFrameRate() : 60);
        std::int64_t wait = kWaitForever;
        if (idleWakeMs_ > 0) {
            wait = idleWakeMs_;
        } else if (const std::int64_t left = changedAt_ + kIdleWakeMs * 1000 - now; left > 0) {
            wait = (left + 999) / 1000;
        }
        auto sooner = [&wait](std::int64_t dueIn) {
            // Due already (started after this frame's routines ran): the next frame runs it.
            const std::int64_t ms = std::max<std::int64_t>(1, (dueIn + 999) / 1000);
            if (wait == kWaitForever || ms < wait) wait = ms;
        };
        // Held game time does not move: what waits for it is not due until it runs again.
        if (auto due = scene_.scheduler().NextDueMicros(); due && !scene_.gameTimeHeld())
            sooner(*due - scene_.timeMicros());
        if (auto due = scene_.scheduler().NextRealDueMicros()) sooner(*due - now);
        if (const std::int64_t due = scene_.wantedFrameMicros(); due >= 0 && !scene_.gameTimeHeld())
            sooner(due - scene_.timeMicros());
        return wait == kWaitForever ? kWaitForever
                                    : static_cast<int>(std::min<std::int64_t>(wait, 1 << 30));
    }

private:
    Scene& scene_;
    Clock& clock_;
    std::int64_t frames_ = 0;
    int unchanged_ = 0;
    std::int64_t changedAt_ = 0;  // frame time of the last changed picture
    int idleWakeMs_ = 0;          // 0: the catch-up wake, then input alone
};

}  // namespace engine
