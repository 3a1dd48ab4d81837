// The desktop's command line: the window options, --help and --version, then the window game.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/StandInAdSdk.h"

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

// The whole desktop command line: options, --help, --version, then the game (with the system's
// services, as DesktopApp takes them).
int RunDesktop(int argc, const char* const* argv, const std::string& defaultAssets,
               const std::string& version,
               std::unique_ptr<engine::PlatformServices> services = nullptr);

}  // namespace desktop
