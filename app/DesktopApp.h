// The desktop front end: its command line and the window loop (events, a frame of the game,
// draw only what changed, idle waits).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/CommandLine.h"
#include "engine/platform/StandInAdSdk.h"

namespace app {
class GameApp;
}

namespace desktop {

struct DesktopOptions {
    int width = 540;  // window size in screen points
    int height = 960;
    bool fullscreen = false;
    std::optional<std::filesystem::path> dataDir;  // none: the per-user data folder
    std::string assetsDir;
    bool mute = false;
    bool help = false;
    bool version = false;
    // Quit after this many frames of the loop (drawn or not: a still screen counts too) and
    // print when the first was shown, when the splash ended and when the first level took drags
    // (0: run until the window is closed). For measurements.
    int frames = 0;
    // The stand-in advertising SDK's behaviour (--ads).
    engine::StandInAdSettings ads;
    // The system's bars a phone would have, in pixels of the drawable (--safe-area).
    engine::SafeInsets safeArea;
};

using OptionError = cli::OptionError;

// The text --help prints.
const char* DesktopUsage();

// Reads the window options (argv[0] is skipped). Throws OptionError naming the bad option.
DesktopOptions ParseDesktopOptions(int argc, const char* const* argv, std::string defaultAssets);

class DesktopApp {
public:
    explicit DesktopApp(DesktopOptions options) : options_(std::move(options)) {}

    // Opens the window, builds the game, starts the current level on the board and runs until
    // the window is closed (or SIGINT / SIGTERM, or the back action: Escape), then ends the game
    // in order so the saved data is written. Returns the exit status: 0, or 1 when the window or
    // the assets cannot be had (the reason goes to standard error).
    int Run();

    // Called after every presented frame with the count so far (tests, measurements).
    std::function<void(int)> onPresented;
    int presentedFrames() const { return presented_; }

private:
    // `shown`: called after the frame was presented (else straight after its logic).
    void ReportStartUp(app::GameApp& game, bool shown);

    DesktopOptions options_;
    int presented_ = 0;
    bool splashEnded_ = false, playable_ = false;
};

// Whether the level in play takes a drag now: the game screen on top (when the game shows
// screens), no board sequence running (the opening sequence is over), the game neither paused
// nor over and a piece at rest to pick up. False without a level.
bool LevelAcceptsDrag();

// The whole desktop command line: options, --help, --version, then the game.
int RunDesktop(int argc, const char* const* argv, const std::string& defaultAssets,
               const std::string& version);

}  // namespace desktop
