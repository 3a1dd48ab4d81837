// The system services a front end plugs into the game while its scene lives (a phone's ad
// network, toasts, window insets and audio focus), in place of the desktop's stand-ins.
#pragma once

#include <functional>

#include "engine/core/DispatchQueue.h"
#include "engine/platform/Platform.h"

namespace engine {

// What the game hands the services, valid from Connect until Disconnect returns.
struct ServiceTargets {
    // Theirs to set: the ad SDK (SetAds), the toasts (SetToasts), the safe area (on the main
    // thread only; the game re-fits its view to it in the next frame).
    Platform& platform;
    // The scene's: whatever another thread reports goes through here to the main thread.
    DispatchQueue& mainQueue;
    // Main thread only: the system holds the game's sound (audio focus lost) or lets it go.
    std::function<void(bool held)> holdSound;
};

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Once the scene exists and before its start-up runs (which initialises the ad SDK and takes
    // the toasts' activity), on the thread that builds the scene: not necessarily the main one.
    virtual void Connect(const ServiceTargets& targets) = 0;
    // Main thread, before the scene and its queue go. Once it returns, nothing is posted to the
    // queue, `holdSound` is not called, and nothing set on the platform refers to the services.
    virtual void Disconnect(Platform& platform) = 0;
};

}  // namespace engine
