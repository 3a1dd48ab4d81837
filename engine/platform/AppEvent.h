// What the system tells a running app about its life: background, foreground, memory, the end,
// and the loss of what the display held.
#pragma once

namespace engine {

enum class AppEvent {
    WillEnterBackground,  // about to be hidden, maybe killed there: save now
    DidEnterForeground,   // back in front
    LowMemory,            // let go of what can be made again
    Terminating,          // the system ends the app
    RenderTargetsReset,   // target textures lost their contents
    RenderDeviceReset,    // every texture was lost
};

}  // namespace engine
