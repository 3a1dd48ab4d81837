// The window loop and the desktop command line.
#include "app/DesktopApp.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/GameApp.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIType.h"
#include "scene/AssetFiles.h"

namespace desktop {
namespace {

using Steady = std::chrono::steady_clock;

std::int64_t MonotonicMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
        .count();
}

// Builds the scene, starts the current level and starts decoding what its first frame shows.
// Returns false when the game's start-up did not run to the end.
bool Prepare(engine::SdlPlatform& platform, app::GameApp& game, engine::DrawList& list,
             engine::ImageBatch& images) {
    if (!game.Start()) return false;
    // No screens yet: the current level goes straight onto the board.
    game.StartCurrentLevel();
    if (engine::Camera* cam = engine::Camera::main()) {
        // Only what shows: the splash's few images, not the level's waiting under it (those
        // are decoded when they first show, after the first frame is up).
        engine::BuildDrawList(game.scene(), *cam, platform.ScreenWidth(), platform.ScreenHeight(),
                              list);
        engine::SdlRenderer::PlanImages(list, images);
        images.Start();
    }
    return true;
}

}  // namespace

bool LevelAcceptsDrag() {
    const GameManager* game = GameManager::Instance();
    const BoardManager* board = BoardManager::Instance();
    if (game == nullptr || board == nullptr || game->Is_Game_Paused || game->Is_Game_Over)
        return false;
    const Level* level = board->LevelInPlay();
    if (level == nullptr || board->IsSequenceRunning()) return false;
    if (const ContextManager* stack = Singleton<ContextManager>::Instance()) {
        const BaseContext* top = stack->PeekOrNull();
        if (top == nullptr || &top->ViewType() != &UIType::GameView) return false;
    }
    // A press on a piece at rest picks it up; the last one may still be settling in the tray.
    for (const engine::Handle<Block>& h : level->answerBlocks) {
        const Block* piece = h.get();
        if (piece != nullptr && !piece->IsMoving()) return true;
    }
    return false;
}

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

DesktopOptions ParseDesktopOptions(int argc, const char* const* argv, std::string defaultAssets) {
    DesktopOptions o;
    o.assetsDir = std::move(defaultAssets);
    cli::ArgWalker args(argc, argv);
    while (args.Next()) {
        const std::string_view arg = args.name();
        auto flag = [&](bool& b) {
            args.NoValue();
            b = true;
        };
        if (arg == "--window") {
            const std::string v = args.Value();
            const std::size_t x = v.find('x');
            std::optional<int> w, h;
            if (x != std::string::npos) {
                w = cli::WholeNumber(std::string_view(v).substr(0, x));
                h = cli::WholeNumber(std::string_view(v).substr(x + 1));
            }
            if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384)
                throw OptionError(
                    "--window wants WIDTHxHEIGHT, each 64..16384, like 540x960, not \"" + v + "\"");
            o.width = *w;
            o.height = *h;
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
            const std::string v = args.Value();
            const std::optional<int> n = cli::WholeNumber(v);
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
            throw OptionError("unknown option \"" + std::string(args.raw()) + "\"");
        }
    }
    return o;
}

// For measurements: when the splash gave way (checked after the frame that left it, before that
// frame's drawing decodes what the next screen shows), and when the first level took drags
// (checked after its frame was shown).
void DesktopApp::ReportStartUp(app::GameApp& game, bool shown) {
    if (!splashEnded_ && !shown) {
        const ContextManager* stack = Singleton<ContextManager>::Instance();
        const BaseContext* top = stack != nullptr ? stack->PeekOrNull() : nullptr;
        if (top == nullptr || &top->ViewType() != &UIType::LoadingWindow) {
            splashEnded_ = true;
            if (game.hasScreens())
                std::cout << "splash ended at monotonic " << MonotonicMicros() << " us"
                          << std::endl;
        }
    }
    if (!playable_ && shown && LevelAcceptsDrag()) {
        playable_ = true;
        std::cout << "first level playable at monotonic " << MonotonicMicros() << " us"
                  << std::endl;
    }
}

int DesktopApp::Run() {
#if defined(__GLIBC__)
    // Large blocks (decoded images, glyph atlases, scratch surfaces) straight from the system
    // and back: after the first large free glibc would raise this threshold and serve later
    // ones from its heaps, whose freed pages stay resident. The decoding workers share one
    // heap with the rest rather than keeping one each.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
    // Declared in the order they must outlive one another: the game goes first.
    engine::SdlWindowOptions w;
    w.width = options_.width;
    w.height = options_.height;
    w.fullscreen = options_.fullscreen;
    w.safeArea = options_.safeArea;
    w.assetsDir = options_.assetsDir;
    if (options_.dataDir) w.dataDir = *options_.dataDir;
    auto platform = std::make_unique<engine::SdlPlatform>(std::move(w));
    platform->SetAds(std::make_unique<engine::StandInAdSdk>(options_.ads));
    engine::SdlAudioDevice audio(options_.assetsDir, options_.mute);

    // The game is built, and its first frame's images decoded, on a helper thread while this
    // one has SDL set the display up (the slowest part of starting). Nothing else touches the
    // game until the helper is joined.
    std::unique_ptr<app::GameApp> game;
    engine::DrawList list;
    const std::string imageCache = (platform->dataDir() / "image-cache").string();
    auto firstImages = std::make_unique<engine::ImageBatch>(platform->Assets(), imageCache);
    std::string assetError;
    bool started = false;
    std::exception_ptr failure;
    std::thread prepare([&] {
        try {
            game = std::make_unique<app::GameApp>(
                *platform, &audio, std::make_unique<engine::RealClock>(), options_.assetsDir);
            started = Prepare(*platform, *game, list, *firstImages);
        } catch (const scene::AssetError& e) {
            assetError = e.what();
        } catch (...) {
            failure = std::current_exception();
        }
        engine::SdlPlatform::ReleaseThreadState();
    });
    std::string windowError;
    try {
        platform->OpenWindow();
    } catch (const std::exception& e) {
        windowError = e.what();
    }
    prepare.join();
    if (!assetError.empty()) {
        std::cerr << "plugboard: cannot read the assets in \"" << options_.assetsDir
                  << "\": " << assetError << "\n";
        return 1;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            std::cerr << "plugboard: the game failed to start: " << e.what() << "\n";
            return 1;
        }
    }
    if (!started) {
        std::cerr << "plugboard: the game's start-up did not finish (the log says why)\n";
        return 1;
    }
    if (!windowError.empty()) {
        std::cerr << "plugboard: " << windowError << "\n";
        return 1;
    }
    platform->renderer().SetImageCache(imageCache);
    // The first frame shows what is decoded by then; the rest joins as it comes.
    platform->renderer().AdoptAsDecoded(std::move(firstImages));

    engine::FrameLoop& loop = game->loop();
    // Work posted from another thread (a reward callback) ends a still screen's wait at once.
    game->scene().dispatch().SetWakeHook(&engine::SdlPlatform::Wake);
    // Counted frames (measurements, smoke runs) keep coming on a still screen.
    if (options_.frames > 0) loop.SetIdleWakeMs(100);
    std::uint64_t shownHash = 0, shownUnpaced = 0;
    int waitMs = 0;
    int fastPresents = 0;
    bool paced = !platform->vsync();
    int fittedW = platform->ScreenWidth(), fittedH = platform->ScreenHeight();
    Steady::time_point lastPresent = Steady::now() - std::chrono::seconds(1);

    while (true) {
        const engine::PumpResult pumped = platform->PumpEvents(&game->scene(), waitMs);
        for (const engine::AppEvent e : pumped.life)
            game->OnAppEvent(e);
        if (!game->running()) break;  // terminated: ended (and saved) in order
        if (pumped.back) game->Back();
        if (pumped.quit || game->quitRequested()) break;
        const int w = platform->ScreenWidth(), h = platform->ScreenHeight();
        if (w != fittedW || h != fittedH) {
            // The same game on any window: the view follows the window's shape.
            game->ScreenResized(w, h);
            fittedW = w;
            fittedH = h;
        }
        game->Frame();
        if (options_.frames > 0) ReportStartUp(*game, false);

        if (engine::Camera* cam = engine::Camera::main()) {
            engine::BuildDrawList(game->scene(), *cam, w, h, list);
        } else {
            list = engine::DrawList{};
            list.width = w;
            list.height = h;
        }
        const bool decoded = platform->renderer().AdoptDecoded();
        const bool changed = presented_ == 0 || list.hash != shownHash || pumped.redraw || decoded;
        // Only paced motion moved (an idle, the teaching hand): draw it, then sleep to its next
        // pose.
        const bool pacedOnly = changed && presented_ > 0 && !pumped.redraw && !decoded &&
                               list.unpacedHash == shownUnpaced;
        waitMs = loop.IdleWaitMs(changed, pacedOnly);
        if (platform->renderer().decoding()) {
            const int frame = 1000 / std::max(1, game->scene().targetFrameRate());
            waitMs = waitMs == engine::FrameLoop::kWaitForever ? frame : std::min(waitMs, frame);
        }
        if (changed) {
            const auto period =
                std::chrono::microseconds(1'000'000 / std::max(1, game->scene().targetFrameRate()));
            if (paced) std::this_thread::sleep_until(lastPresent + period);
            platform->Present(list);
            const Steady::time_point now = Steady::now();
            // A display that claims vsync but returns at once (a virtual one) gets the cap.
            if (!paced && now - lastPresent < period * 3 / 4 && ++fastPresents >= 3) paced = true;
            lastPresent = now;
            shownHash = list.hash;
            shownUnpaced = list.unpacedHash;
            ++presented_;
            if (presented_ == 1 && options_.frames > 0)
                std::cout << "first frame presented at monotonic " << MonotonicMicros() << " us"
                          << std::endl;
            if (onPresented) onPresented(presented_);
        }
        if (options_.frames > 0) ReportStartUp(*game, true);
        if (options_.frames > 0 && loop.frames() >= options_.frames) break;
    }
    game->End();  // OnDestroy in order: the saved data is written here
    return 0;
}

int RunDesktop(int argc, const char* const* argv, const std::string& defaultAssets,
               const std::string& version) {
    DesktopOptions o;
    try {
        o = ParseDesktopOptions(argc, argv, defaultAssets);
    } catch (const OptionError& e) {
        std::cerr << "plugboard: " << e.what() << "\nTry \"plugboard --help\".\n";
        return 2;
    }
    if (o.help) {
        std::cout << DesktopUsage();
        return 0;
    }
    if (o.version) {
        std::cout << "plugboard " << version << "\n";
        return 0;
    }
    DesktopApp app(std::move(o));
    return app.Run();
}

}  // namespace desktop
