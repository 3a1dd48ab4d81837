// Desktop entry point: the window game, or with --headless the scripted runner.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"
#include "app/DesktopCommandLine.h"
#include "app/runner/GameSession.h"
#include "app/runner/ScriptRunner.h"
#include "scene/AssetFiles.h"

namespace {

// Printed exactly as it stands, line breaks and indents included. The defaults named here are
// plain text, so a change to those in Options or SessionOptions has to be made here too.
constexpr const char* kUsage = R"(Usage: plugboard --headless [--script FILE] [--screen WxH]
                            [--safe-area T,R,B,L] [--data-dir DIR] [--assets PATH]
                            [--step-ms N] [--ads MODE]

  --headless       play a script of actions without a window (see README, "Headless runner")
  --script FILE    read the script from FILE ("-" or no option: standard input)
  --screen WxH     screen size in pixels (default 1080x1920)
  --safe-area T,R,B,L  a phone's bars: pixels kept clear at the top, right, bottom, left
                   (default 0,0,0,0), like 110,0,60,0
  --data-dir DIR   keep saved progress in DIR/prefs.json (default: in memory for the run)
  --assets PATH    the game's assets: a folder, or a zip archive with them under assets/
                   (default: the source tree's assets/)
  --step-ms N      game time per frame in milliseconds, 1..1000 (default 10)
  --ads MODE       the stand-in ads: card (default; ad-finish and ad-close drive the card),
                   instant, fail-init, fail-show
  --help           show this text
  --version        show the version

Exit status: 0 when the script ends or quits, 2 for a bad option or script line, 1 when the
assets cannot be read or the game fails.
)";

// What the headless command line asks for. An option that is not given keeps the default set here
// or in SessionOptions; the assets folder gets its default in Parse.
struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string script = "-";
    runner::SessionOptions session;
};

using UsageError = cli::OptionError;
using cli::WholeNumber;

// Turns the arguments into Options or throws UsageError. Each option simply assigns, so the last
// one wins: "--step-ms 5 --step-ms 20" gives 20. Help and version only set flags, so a bad option
// elsewhere on the line is still reported.
Options Parse(int argc, char** argv) {
    Options o;
    // Set before the loop so that --assets can replace it.
    o.session.assetsDir = PLUGBOARD_DEFAULT_ASSETS_DIR;
    cli::ArgWalker args(argc, argv);
    while (args.Next()) {
        const std::string_view arg = args.name();
        if (arg == "--headless") {
            args.NoValue();
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            args.NoValue();
            o.help = true;
        } else if (arg == "--version") {
            args.NoValue();
            o.version = true;
        } else if (arg == "--script") {
            o.script = args.Value();
        } else if (arg == "--screen") {
            const cli::Size size =
                cli::SizeOption("--screen", args.Value(), 1, 100000, "1080x1920");
            o.session.width = size.width;
            o.session.height = size.height;
        } else if (arg == "--safe-area") {
            o.session.safeArea = cli::SafeAreaInsets(args.Value());
        } else if (arg == "--data-dir") {
            o.session.dataDir = args.Value();
        } else if (arg == "--assets") {
            o.session.assetsDir = args.Value();
        } else if (arg == "--step-ms") {
            const std::string v = args.Value();
            std::optional<int> ms = WholeNumber(v);
            // The empty result is tested first, as reading it would be undefined. Zero has to be
            // refused because the session divides by the step to count frames: waiting 25 ms at 10
            // ms a step is (25 + 9) / 10 = 3 frames.
            if (!ms || *ms < 1 || *ms > 1000)
                throw UsageError{"--step-ms wants whole milliseconds 1..1000, not \"" + v + "\""};
            o.session.stepMs = *ms;
        } else if (arg == "--ads") {
            const std::string v = args.Value();
            std::optional<engine::StandInAdSettings> ads = engine::StandInAdSettings::Named(v);
            // An unknown mode comes back empty, and the message then lists the names that exist.
            if (!ads)
                throw UsageError{std::string("--ads wants one of ") +
                                 engine::StandInAdSettings::kNames + ", not \"" + v + "\""};
            o.session.ads = std::move(*ads);
        } else {
            throw UsageError{"unknown option \"" + std::string(args.raw()) + "\""};
        }
    }
    // Checked after the loop because --screen may follow --safe-area, and the insets can only be
    // judged against the final size. If For has to change them for that screen, they are refused.
    const engine::SafeInsets& in = o.session.safeArea;
    if (in.For(o.session.width, o.session.height) != in)
        throw UsageError{"--safe-area " + std::to_string(in.top) + "," + std::to_string(in.right) +
                         "," + std::to_string(in.bottom) + "," + std::to_string(in.left) +
                         " leaves no room on a " + std::to_string(o.session.width) + "x" +
                         std::to_string(o.session.height) + " screen"};
    return o;
}

// Plays the script and turns the outcome into the exit status. Failures derived from
// std::exception end here as a message on the error stream, which keeps standard output for the
// runner.
int RunHeadless(const Options& o) {
    std::ifstream file;
    // A pointer, since streams cannot be copied: it stays on standard input unless a script file
    // is opened below.
    std::istream* in = &std::cin;
    const bool fromStdin = o.script == "-";
    if (!fromStdin) {
        std::error_code ec;
        // Some systems let a folder be opened as a file and fail only on reading, hence the test
        // up front. With ec a path that cannot be examined gives false instead of throwing, and
        // the open below then reports it.
        if (std::filesystem::is_directory(o.script, ec)) {
            std::cerr << "plugboard: cannot read script \"" << o.script << "\": it is a folder\n";
            return 2;
        }
        file.open(o.script);
        if (!file) {
            std::cerr << "plugboard: cannot open script \"" << o.script
                      << "\": " << std::strerror(errno) << "\n";
            return 2;
        }
        in = &file;
    }
    const std::string source = fromStdin ? "standard input" : o.script;
    // Stays 0 until the script itself fails, so an error while the session is being built is
    // reported without a line.
    int line = 0;
    try {
        // Built inside the try so that asset and start-up errors reach the handlers below. The
        // runner refers to the session, so it is declared second and destroyed first.
        runner::GameSession session(o.session);
        runner::ScriptRunner script(session, std::cout, std::cerr);
        try {
            script.Run(*in);
            // Closing here and not in the destructor lets an error on the way out be reported; one
            // escaping a destructor would terminate the program.
            session.End();  // the end of the script closes the game as quit does
        } catch (...) {
            // The runner is gone by the time the outer handlers run, so its line is copied out
            // first. The bare throw keeps the exception's type, which picks the handler.
            line = script.line();
            throw;
        }
    } catch (const runner::ScriptError& e) {
        // A script error carries its own line and text, so the copied line is not used here.
        std::cerr << "plugboard: " << source << ", line " << e.line() << ": " << e.why() << ": "
                  << e.text() << "\n";
        return 2;
    } catch (const scene::AssetError& e) {
        std::cerr << "plugboard: cannot read the assets in \"" << o.session.assetsDir
                  << "\": " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "plugboard: the game failed";
        if (line > 0) std::cerr << " at " << source << ", line " << line;
        std::cerr << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The whole line is searched before any parsing, because the two modes read their options
    // separately. The flag may stand anywhere, and without it even --help goes to the desktop's
    // own parser.
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        headless = headless || std::string_view(argv[i]) == "--headless";
    if (!headless)
        return desktop::RunDesktop(argc, argv, PLUGBOARD_DEFAULT_ASSETS_DIR, PLUGBOARD_VERSION);

    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "plugboard: " << e.what() << "\n"
                  << "Try \"plugboard --help\".\n";
        return 2;
    }
    // Both answers come before a session exists, so they work without readable assets. Help wins
    // when both are given.
    if (o.help) {
        std::cout << kUsage;
        return 0;
    }
    if (o.version) {
        std::cout << "plugboard " << PLUGBOARD_VERSION << "\n";
        return 0;
    }
    return RunHeadless(o);
}
