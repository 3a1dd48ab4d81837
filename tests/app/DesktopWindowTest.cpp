// The window game under Xvfb: it presents frames, a quit event ends the loop cleanly and the
// saved data is written; and its command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <SDL.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/DesktopApp.h"
#include "app/runner/GameSession.h"
#include "app/runner/ScriptRunner.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "game/input/InputManager.h"
#include "tests/support/StandInServices.h"
#include "tests/support/Xvfb.h"

namespace {

namespace fs = std::filesystem;

// Runs the window game on the fixture levels in a child process on the private X server.
// `setup` adjusts the app before it runs; `check` says what went wrong after (empty: all well).
testsupport::ChildOutcome RunWindowGame(
    const testsupport::XvfbServer& x, const fs::path& data, int frames,
    const std::function<void(desktop::DesktopApp&)>& setup,
    const std::function<std::string(const desktop::DesktopApp&)>& check,
    std::unique_ptr<engine::PlatformServices> services = nullptr) {
    return testsupport::RunInChild(
        [&]() -> std::string {
            setenv("DISPLAY", x.display().c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            desktop::DesktopOptions o;
            o.width = 270;
            o.height = 480;
            o.assetsDir = PLUGBOARD_FIXTURE_ASSETS_DIR;
            o.dataDir = data;
            o.frames = frames;
            desktop::DesktopApp app(o, std::move(services));
            setup(app);
            const int status = app.Run();
            std::string report = check(app);
            if (status != 0) report += "Run returned " + std::to_string(status) + "\n";
            return report;
        },
        60);
}

TEST(DesktopWindowTest, PresentsFramesAndQuitsInOrderWritingTheSavedData) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const fs::path data =
        fs::temp_directory_path() / ("plugboard-window-" + std::to_string(getpid()));
    fs::remove_all(data);

    const testsupport::ChildOutcome child = RunWindowGame(
        x, data, 0,
        [](desktop::DesktopApp& app) {
            // The opening sequence moves the tray in: frames keep changing for a while.
            app.onPresented = [](int n) {
                if (n == 5) engine::SdlPlatform::RequestQuit();
            };
        },
        [](const desktop::DesktopApp& app) -> std::string {
            if (app.presentedFrames() < 5)
                return "presented " + std::to_string(app.presentedFrames()) + "\n";
            return "";
        });
    ASSERT_TRUE(child.finished) << "the window loop did not end";
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(child.status, 0);

    // The scene's orderly end wrote the player's record.
    const fs::path prefs = data / "prefs.json";
    ASSERT_TRUE(fs::exists(prefs));
    std::ifstream in(prefs);
    const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(saved.is_discarded());
    EXPECT_FALSE(saved["strings"].empty()) << saved.dump();
    fs::remove_all(data);
}

// The system's services handed to the window loop reach the game: connected once, on the thread
// that builds the scene (not the window's), insets reported while it runs become the safe area,
// and they are let go before the game ends.
TEST(DesktopWindowTest, TheSystemsServicesServeTheGameWhileItRuns) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const fs::path data =
        fs::temp_directory_path() / ("plugboard-window-services-" + std::to_string(getpid()));
    fs::remove_all(data);
    auto owned = std::make_unique<testsupport::StandInServices>();
    testsupport::StandInServices& services = *owned;  // the app owns them; the child reads them
    const engine::SafeInsets insets{40, 0, 30, 0};
    const std::thread::id windowThread = std::this_thread::get_id();
    const testsupport::ChildOutcome child = RunWindowGame(
        x, data, 0,
        [&](desktop::DesktopApp& app) {
            app.onPresented = [&](int n) {
                if (n == 2 && !services.ReportInsets(insets)) engine::SdlPlatform::RequestQuit();
                if (n == 4) engine::SdlPlatform::RequestQuit();
            };
        },
        [&](const desktop::DesktopApp&) -> std::string {
            const auto record = services.record();
            std::string why;
            if (record->connects != 1 || record->disconnects != 1 || !record->sceneLiveAtDisconnect)
                why += "connected " + std::to_string(record->connects) + ", disconnected " +
                       std::to_string(record->disconnects) + "\n";
            if (record->connectThread == windowThread) why += "connected on the window's thread\n";
            if (record->insetsAtDisconnect != insets) why += "the reported insets never arrived\n";
            return why;
        },
        std::move(owned));
    ASSERT_TRUE(child.finished) << "the window loop did not end";
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(child.status, 0);
    fs::remove_all(data);
}

// Escape is the back action, which closes the game (in order) until there are screens; with
// --frames the loop ends after that many frames even when nothing on screen changes.
TEST(DesktopWindowTest, EscapeAndAFrameCountOnAStillScreenEndTheGameInOrder) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const fs::path data =
        fs::temp_directory_path() / ("plugboard-window-end-" + std::to_string(getpid()));
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "--frames 60");
        fs::remove_all(data);
        const testsupport::ChildOutcome child = RunWindowGame(
            x, data, escape ? 0 : 60,
            [&](desktop::DesktopApp& app) {
                if (!escape) return;
                app.onPresented = [](int n) {
                    if (n != 3) return;
                    SDL_Event e{};
                    e.type = SDL_KEYDOWN;
                    e.key.keysym.sym = SDLK_ESCAPE;
                    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                    SDL_PushEvent(&e);
                };
            },
            [&](const desktop::DesktopApp& app) -> std::string {
                // The opening sequence settles long before 60 frames: the still screen after it
                // is not drawn again, yet its frames count.
                if (!escape && app.presentedFrames() >= 60)
                    return "presented " + std::to_string(app.presentedFrames()) + " of 60\n";
                return "";
            });
        ASSERT_TRUE(child.finished) << "the window loop did not end";
        EXPECT_EQ(child.report, "");
        EXPECT_EQ(child.status, 0);
        EXPECT_TRUE(fs::exists(data / "prefs.json"));
    }
    fs::remove_all(data);
}

// The program itself, as ./play starts it, under the test build's sanitizers: it opens the
// window, presents frames and exits 0. Leaks inside the system's libraries (D-Bus, X11) are
// suppressed by tests/lsan.supp; our own code is never listed there.
TEST(DesktopWindowTest, TheProgramRunsAFewFramesAndExitsCleanly) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const fs::path data =
        fs::temp_directory_path() / ("plugboard-window-run-" + std::to_string(getpid()));
    fs::remove_all(data);
    // 60 frames outlast the fixture level's opening sequence (two pieces, 200 ms apart).
    const std::string cmd =
        "DISPLAY=" + x.display() +
        " SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" + PLUGBOARD_LSAN_SUPPRESSIONS + " '" +
        PLUGBOARD_BINARY + "' --window 270x480 --frames 60 --assets '" +
        PLUGBOARD_FIXTURE_ASSETS_DIR + "' --data-dir '" + data.string() + "' >'" + data.string() +
        ".out' 2>'" + data.string() + ".err'";
    const int raw = std::system(cmd.c_str());
    std::ifstream err(data.string() + ".err");
    std::stringstream why;
    why << err.rdbuf();
    ASSERT_TRUE(WIFEXITED(raw)) << why.str();
    EXPECT_EQ(WEXITSTATUS(raw), 0) << why.str();
    EXPECT_EQ(why.str().find("LeakSanitizer"), std::string::npos) << why.str();
    EXPECT_TRUE(fs::exists(data / "prefs.json"));
    // The measurements' lines: monotonic microseconds, the level playable after the first frame.
    std::ifstream out(data.string() + ".out");
    std::map<std::string, long long> at;
    for (std::string line; std::getline(out, line);) {
        const std::size_t k = line.find(" at monotonic ");
        if (k != std::string::npos) at[line.substr(0, k)] = std::stoll(line.substr(k + 14));
    }
    ASSERT_TRUE(at.contains("first frame presented")) << "no first frame line";
    ASSERT_TRUE(at.contains("first level playable")) << "no playable line";
    // Only the order: the game clock starts before the first present, so under load the gap
    // in real time can fall short of the opening's 400 ms (DesktopStartUpTest checks it to the
    // frame, below).
    EXPECT_GT(at["first level playable"], at["first frame presented"]);
    EXPECT_FALSE(at.contains("splash ended")) << "the fixture assets have no screens";
    fs::remove_all(data);
    fs::remove(data.string() + ".err");
    fs::remove(data.string() + ".out");
}

// The app's life as SDL reports it, pushed from another thread as Android's UI thread does:
// the loop takes it on its own thread; the background saves at once, a lost render device is
// drawn again, and terminating ends the game in order.
TEST(DesktopWindowTest, TheAppsLifeFromAnotherThreadReachesTheGameOnTheLoop) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const fs::path data =
        fs::temp_directory_path() / ("plugboard-window-life-" + std::to_string(getpid()));
    fs::remove_all(data);
    const auto push = [](std::initializer_list<Uint32> types) {
        std::thread ui([types] {
            for (const Uint32 type : types) {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
            }
        });
        ui.join();
    };
    std::string seen;
    const testsupport::ChildOutcome child = RunWindowGame(
        x, data, 0,
        [&](desktop::DesktopApp& app) {
            app.onPresented = [&](int n) {
                const bool saved = fs::exists(data / "prefs.json");
                if (n == 3) {
                    if (saved) seen += "saved before the background\n";
                    push({SDL_APP_WILLENTERBACKGROUND, SDL_APP_LOWMEMORY, SDL_RENDER_DEVICE_RESET});
                } else if (n == 4) {
                    if (!saved) seen += "the background did not save\n";
                    fs::remove(data / "prefs.json");  // for the end to write again
                    push({SDL_APP_DIDENTERFOREGROUND, SDL_RENDER_TARGETS_RESET});
                } else if (n == 5) {
                    push({SDL_APP_TERMINATING});
                }
            };
        },
        [&](const desktop::DesktopApp& app) -> std::string {
            if (app.presentedFrames() != 5)
                seen += "presented " + std::to_string(app.presentedFrames()) + " of 5\n";
            return seen;
        });
    ASSERT_TRUE(child.finished) << "terminating did not end the window loop";
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(child.status, 0);
    EXPECT_TRUE(fs::exists(data / "prefs.json")) << "terminating did not save";
    fs::remove_all(data);
}

TEST(DesktopOptionsTest, ReadsTheWindowOptionsAndRejectsBadOnes) {
    auto parse = [](std::vector<const char*> args) {
        args.insert(args.begin(), "plugboard");
        return desktop::ParseDesktopOptions(static_cast<int>(args.size()), args.data(), "/a");
    };
    const desktop::DesktopOptions d = parse({});
    EXPECT_EQ(d.width, 540);
    EXPECT_EQ(d.height, 960);
    EXPECT_EQ(d.assetsDir, "/a");
    EXPECT_FALSE(d.dataDir.has_value());

    const desktop::DesktopOptions o = parse(
        {"--window", "1080x1920", "--fullscreen", "--data-dir=/d", "--assets", "/b", "--mute"});
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.dataDir, fs::path("/d"));
    EXPECT_EQ(o.assetsDir, "/b");
    EXPECT_TRUE(o.mute);
    EXPECT_EQ(o.ads.mode, engine::StandInAdSettings::Mode::Card);
    EXPECT_FALSE(o.ads.showFailure);
    EXPECT_TRUE(parse({"--ads", "fail-show"}).ads.showFailure);

    struct Bad {
        std::vector<const char*> args;
        const char* why;
    };
    const Bad bad[] = {
        {{"--window", "540"}, "--window wants"},
        {{"--window", "10x960"}, "--window wants"},
        {{"--window"}, "needs a value"},
        {{"--mute=yes"}, "takes no value"},
        {{"--frames", "0"}, "--frames wants"},
        {{"--ads", "video"}, "--ads wants one of"},
        {{"--screen", "540x960"}, "unknown option \"--screen\""},
    };
    for (const Bad& b : bad) {
        try {
            parse(b.args);
            ADD_FAILURE() << b.why << ": accepted";
        } catch (const desktop::OptionError& e) {
            EXPECT_NE(std::string(e.what()).find(b.why), std::string::npos) << e.what();
        }
    }
}

}  // namespace

// The start-up measurement's "first level playable": on a first run the splash leads into level
// 0, and the game says the level takes drags from the very frame a press is first picked up.
TEST(DesktopStartUpTest, TheFirstLevelIsPlayableFromTheFrameItFirstTakesAPress) {
    const fs::path data =
        fs::temp_directory_path() / ("plugboard-playable-" + std::to_string(getpid()));
    auto play = [](runner::GameSession& session, const std::string& script) {
        std::istringstream in(script + "dump\n");
        std::ostringstream out, notes;
        runner::ScriptRunner(session, out, notes).Run(in);
        return nlohmann::json::parse(out.str().substr(0, out.str().find('\n')));
    };
    auto open = [&] {
        fs::remove_all(data);  // a fresh data folder: the splash leads into level 0
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_ASSETS_DIR;
        o.dataDir = data;
        return std::make_unique<runner::GameSession>(o);
    };

    std::int64_t playable = -1;
    nlohmann::json shown;
    {
        auto session = open();
        EXPECT_FALSE(desktop::LevelAcceptsDrag()) << "on the splash";
        for (std::int64_t frame = 1; frame <= 500 && playable < 0; ++frame) {
            session->Frames(1);
            if (desktop::LevelAcceptsDrag()) playable = frame;
        }
        ASSERT_GT(playable, 0) << "level 0 never took drags";
        shown = play(*session, "");
        EXPECT_EQ(shown["screens"]["top"], "GameView");
        EXPECT_EQ(shown["now_Level_Index"], 0);
        // The splash plays 1.8 s by design, then the pieces rise in one after another.
        EXPECT_GT(shown["time"].get<double>(), 1.8 + 0.2 * (shown["pieces"].size() - 1));
    }
    // A press that reaches the game in the frame after: taken. One frame sooner: refused.
    for (const std::int64_t before : {playable, playable - 1}) {
        SCOPED_TRACE("press after frame " + std::to_string(before));
        auto session = open();
        session->Frames(before);
        const float x = shown["pieces"][0]["screen"][0], y = shown["pieces"][0]["screen"][1];
        play(*session, "touch-down " + std::to_string(x) + " " + std::to_string(y) +
                           "\nframes 1\ntouch-move " + std::to_string(x) + " " +
                           std::to_string(y - 200) + "\nframes 1\n");
        EXPECT_EQ(InputManager::Instance()->draggedBlock.alive(), before == playable);
    }
    fs::remove_all(data);
}
