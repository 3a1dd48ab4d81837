// The window loop.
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

#include "app/AppNames.h"
#include "app/FrameBody.h"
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

DesktopApp::DesktopApp(DesktopOptions options, std::unique_ptr<engine::PlatformServices> services)
    : options_(std::move(options)), services_(std::move(services)) {}

DesktopApp::~DesktopApp() = default;

// For measurements: when the splash gave way (checked after the frame that left it, before that
// frame's drawing decodes what the next screen shows), and when the first level took drags
// (checked after its frame was shown).
void DesktopApp::ReportStartUp(bool shown) {
    if (!splashEnded_ && !shown) {
        const ContextManager* stack = Singleton<ContextManager>::Instance();
        const BaseContext* top = stack != nullptr ? stack->PeekOrNull() : nullptr;
        if (top == nullptr || &top->ViewType() != &UIType::LoadingWindow) {
            splashEnded_ = true;
            if (game_->hasScreens())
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
    if (!Open()) return 1;
    Loop();
    game_->End();  // OnDestroy in order: the saved data is written here
    return 0;
}

bool DesktopApp::Open() {
    engine::SdlWindowOptions w;
    app::NameTheGame(w);
    w.width = options_.width;
    w.height = options_.height;
    w.fullscreen = options_.fullscreen;
    w.safeArea = options_.safeArea;
    w.assetsDir = options_.assetsDir;
    if (options_.dataDir) w.dataDir = *options_.dataDir;
    platform_ = std::make_unique<engine::SdlPlatform>(std::move(w));
    platform_->SetAds(std::make_unique<engine::StandInAdSdk>(options_.ads));
    // Opened once the first frame is up: SDL's audio start costs the window a few milliseconds.
    audio_ = std::make_unique<engine::SdlAudioDevice>(
        options_.assetsDir,
        engine::SdlAudioOptions{.silent = options_.mute,
                                .openLater = true,
                                .closeAfterMs = engine::SdlAudioDevice::kCloseAfterMs,
                                .keeper = engine::SdlAudioKeeper::kThread,
                                .clock = {}});

    // The game is built, and its first frame's images decoded, on a helper thread while this
    // one has SDL set the display up (the slowest part of starting). Nothing else touches the
    // game until the helper is joined.
    engine::DrawList list;
    const std::string imageCache = (platform_->dataDir() / "image-cache").string();
    auto firstImages = std::make_unique<engine::ImageBatch>(platform_->Assets(), imageCache);
    std::string assetError;
    bool started = false;
    std::exception_ptr failure;
    std::thread prepare([&] {
        try {
            game_ = std::make_unique<app::GameApp>(*platform_, audio_.get(),
                                                   std::make_unique<engine::RealClock>(),
                                                   options_.assetsDir, services_.get());
            started = Prepare(*platform_, *game_, list, *firstImages);
        } catch (const scene::AssetError& e) {
            assetError = e.what();
        } catch (...) {
            failure = std::current_exception();
        }
        engine::SdlPlatform::ReleaseThreadState();
    });
    std::string windowError;
    try {
        platform_->OpenWindow();
    } catch (const std::exception& e) {
        windowError = e.what();
    }
    prepare.join();
    if (!assetError.empty()) {
        std::cerr << "plugboard: cannot read the assets in \"" << options_.assetsDir
                  << "\": " << assetError << "\n";
        return false;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            std::cerr << "plugboard: the game failed to start: " << e.what() << "\n";
            return false;
        }
    }
    if (!started) {
        std::cerr << "plugboard: the game's start-up did not finish (the log says why)\n";
        return false;
    }
    if (!windowError.empty()) {
        std::cerr << "plugboard: " << windowError << "\n";
        return false;
    }
    // Levels made on the device are made on a worker: the window's frames never wait for one.
    if (GameManager* manager = GameManager::Instance()) manager->makeLevelsInBackground = true;
    platform_->renderer().SetImageCache(imageCache);
    // The first frame shows what is decoded by then; the rest joins as it comes.
    platform_->renderer().AdoptAsDecoded(std::move(firstImages));
    body_ = std::make_unique<app::FrameBody>(*game_);
    return true;
}

void DesktopApp::Loop() {
    engine::FrameLoop& loop = game_->loop();
    // Work posted from another thread (a reward callback) ends a still screen's wait at once.
    game_->scene().dispatch().SetWakeHook(&engine::SdlPlatform::Wake);
    // Counted frames (measurements, smoke runs) keep coming on a still screen.
    if (options_.frames > 0) loop.SetIdleWakeMs(100);
    int waitMs = 0;
    int fastPresents = 0;
    bool paced = !platform_->vsync();
    bool started = false;
    Steady::time_point lastPresent = Steady::now() - std::chrono::seconds(1);

    while (true) {
        const engine::PumpResult pumped = platform_->PumpEvents(&game_->scene(), waitMs);
        if (body_->Run({pumped.life, pumped.back, pumped.quit}) != app::FrameEnd::Go) break;
        if (options_.frames > 0) ReportStartUp(false);

        const bool decoded = platform_->renderer().AdoptDecoded();
        const app::Picture picture = body_->Draw(pumped.redraw || decoded);
        waitMs = loop.IdleWaitMs(picture.changed, picture.pacedOnly);
        if (platform_->renderer().decoding()) {
            const int frame = 1000 / std::max(1, game_->scene().targetFrameRate());
            waitMs = waitMs == engine::FrameLoop::kWaitForever ? frame : std::min(waitMs, frame);
        }
        if (picture.changed) {
            const auto period = std::chrono::microseconds(
                1'000'000 / std::max(1, game_->scene().targetFrameRate()));
            if (paced) std::this_thread::sleep_until(lastPresent + period);
            platform_->Present(body_->list());
            const Steady::time_point now = Steady::now();
            // A display that claims vsync but returns at once (a virtual one) gets the cap.
            if (!paced && now - lastPresent < period * 3 / 4 && ++fastPresents >= 3) paced = true;
            lastPresent = now;
            body_->Shown();
            presented_ = body_->presented();
            if (presented_ == 1 && options_.frames > 0)
                std::cout << "first frame presented at monotonic " << MonotonicMicros() << " us"
                          << std::endl;
            if (onPresented) onPresented(presented_);
        }
        if (!started) {
            // Once the first frame is shown: the sound, and the images held back for it.
            started = true;
            audio_->Start();
            platform_->renderer().AdoptDecoded();
        }
        if (options_.frames > 0) ReportStartUp(true);
        if (options_.frames > 0 && loop.frames() >= options_.frames) break;
    }
}

}  // namespace desktop
