// The desktop's command line.
#include "app/DesktopCommandLine.h"

#include <iostream>
#include <string_view>

#include "app/DesktopApp.h"

namespace desktop {

// Turns argv into a DesktopOptions and then into an exit status. RunDesktop parses the whole line
// first, answers a bad option, --help or --version itself, and otherwise hands options and
// services to a DesktopApp, whose Run gives the status. Parsing opens no window and reads no
// assets, so those early answers come at once.
const char* DesktopUsage() {
    return R"(Usage: plugboard [--window WxH] [--fullscreen] [--safe-area T,R,B,L] [--data-dir DIR]
                 [--assets PATH] [--mute]
       plugboard --headless ...   (the scripted runner without a window; see --headless --help)

  --window WxH     window size in screen points (default 540x960, portrait)
  --fullscreen     fill the screen
  --safe-area T,R,B,L  act as a phone: pixels of the window kept clear at the top, right,
                   bottom and left for the system's bars (default 0,0,0,0), like 110,0,60,0
  --data-dir DIR   keep saved progress in DIR/prefs.json (default: the per-user data folder)
  --assets PATH    the game's assets: a folder, or a zip archive with them under assets/
                   (default: the source tree's assets/)
  --mute           open no audio device
  --frames N       quit after N frames of the loop, printing when the first one was shown,
                   when the splash ended and when the first level took drags
  --ads MODE       the stand-in ads: card (default), instant, fail-init, fail-show
  --help           show this text
  --version        show the version

Drag pieces with the mouse (or a touch screen); a tap turns a piece in the tray. Escape goes
back: it closes the settings panel, else leaves a level for the level select, else quits.
Closing the window quits too; progress is saved either way.
)";
}

// The last use of an option wins: "--window 100x200 --window=300x400" gives 300x400. The default
// assets are set before the walk so that --assets can replace them.
DesktopOptions ParseDesktopOptions(int argc, const char* const* argv, std::string defaultAssets) {
    DesktopOptions o;
    o.assetsDir = std::move(defaultAssets);
    cli::ArgWalker args(argc, argv);
    while (args.Next()) {
        const std::string_view arg = args.name();
        // NoValue() comes first, so "--mute=0" is refused instead of switching mute on.
        auto flag = [&](bool& b) {
            args.NoValue();
            b = true;
        };
        if (arg == "--window") {
            const cli::Size size = cli::SizeOption("--window", args.Value(), 64, 16384, "540x960");
            o.width = size.width;
            o.height = size.height;
        } else if (arg == "--fullscreen") {
            flag(o.fullscreen);
        } else if (arg == "--safe-area") {
            o.safeArea = cli::SafeAreaInsets(args.Value());
        } else if (arg == "--data-dir") {
            o.dataDir = args.Value();
        } else if (arg == "--assets") {
            o.assetsDir = args.Value();
        } else if (arg == "--mute") {
            flag(o.mute);
        } else if (arg == "--frames") {
            // Value() may step on to the next argument, so it is called once and the text kept for
            // the error message.
            const std::string v = args.Value();
            const std::optional<int> n = cli::WholeNumber(v);
            // WholeNumber gives nothing for "10x" or a number too big for int. 0 is refused too,
            // as in DesktopOptions it means no limit.
            if (!n || *n < 1)
                throw OptionError("--frames wants a count of 1 or more, not \"" + v + "\"");
            o.frames = *n;
        } else if (arg == "--ads") {
            const std::string v = args.Value();
            std::optional<engine::StandInAdSettings> ads = engine::StandInAdSettings::Named(v);
            if (!ads)
                throw OptionError(std::string("--ads wants one of ") +
                                  engine::StandInAdSettings::kNames + ", not \"" + v + "\"");
            o.ads = std::move(*ads);
        } else if (arg == "--help" || arg == "-h") {
            flag(o.help);
        } else if (arg == "--version") {
            flag(o.version);
        } else {
            // raw() keeps the "=value" part that name() drops, so "--foo=1" is quoted as typed. A
            // bare word without dashes ends here as well.
            throw OptionError("unknown option \"" + std::string(args.raw()) + "\"");
        }
    }
    return o;
}

int RunDesktop(int argc, const char* const* argv, const std::string& defaultAssets,
               const std::string& version, std::unique_ptr<engine::PlatformServices> services) {
    DesktopOptions o;
    try {
        o = ParseDesktopOptions(argc, argv, defaultAssets);
    } catch (const OptionError& e) {
        std::cerr << "plugboard: " << e.what() << "\nTry \"plugboard --help\".\n";
        // 2 tells a bad command line apart from the 1 that Run returns when start-up fails.
        return 2;
    }
    // Tested only after the whole line has parsed: "--help --foo" is still an error. With both
    // flags given, the help wins over the version.
    if (o.help) {
        std::cout << DesktopUsage();
        return 0;
    }
    if (o.version) {
        std::cout << "plugboard " << version << "\n";
        return 0;
    }
    DesktopApp app(std::move(o), std::move(services));
    return app.Run();
}

}  // namespace desktop
