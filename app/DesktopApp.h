// The desktop's window loop: start-up, then events, the frame every front end runs, drawing only
// what changed, and waits while the picture stands still.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/DesktopCommandLine.h"
#include "engine/platform/PlatformServices.h"

namespace app {
class FrameBody;
class GameApp;
}  // namespace app

namespace engine {
class SdlAudioDevice;
class SdlPlatform;
}  // namespace engine

namespace desktop {

class DesktopApp {
public:
    // `services` (may be null) are the system's (Android's bridges): connected to the game while
    // its scene lives, they replace the stand-in ads and recorded toasts with their own.
    explicit DesktopApp(DesktopOptions options,
                        std::unique_ptr<engine::PlatformServices> services = nullptr);
    ~DesktopApp();

    // Opens the window, builds the game, starts the current level on the board and runs until
    // the window is closed (or SIGINT / SIGTERM, or the back action: Escape), then ends the game
    // in order so the saved data is written. Returns the exit status: 0, or 1 when the window or
    // the assets cannot be had (the reason goes to standard error).
    int Run();

    // Called after every presented frame with the count so far (tests, measurements).
    std::function<void(int)> onPresented;
    int presentedFrames() const { return presented_; }

private:
    // The platform, the audio device (opened once the first frame is shown) and the game, the
    // window open and the first frame's images decoding; the reason on standard error when that
    // cannot be had.
    bool Open();
    void Loop();
    // `shown`: called after the frame was presented (else straight after its logic).
    void ReportStartUp(bool shown);

    DesktopOptions options_;
    // Declared in the order they must outlive one another: the game goes first.
    std::unique_ptr<engine::PlatformServices> services_;
    std::unique_ptr<engine::SdlPlatform> platform_;
    std::unique_ptr<engine::SdlAudioDevice> audio_;
    std::unique_ptr<app::GameApp> game_;
    std::unique_ptr<app::FrameBody> body_;
    int presented_ = 0;
    bool splashEnded_ = false, playable_ = false;
};

// Whether the level in play takes a drag now: the game screen on top (when the game shows
// screens), no board sequence running (the opening sequence is over), the game neither paused
// nor over and a piece at rest to pick up. False without a level.
bool LevelAcceptsDrag();

}  // namespace desktop
