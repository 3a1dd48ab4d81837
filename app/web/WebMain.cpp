// The web front end: the same GameApp over SDL's Emscripten backend, driven by the browser's
// animation frames. The saved data lives in the browser's storage (read back into the data folder
// before main runs, see storage.js) and is written there in the task of every save.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppNames.h"
#include "app/FrameBody.h"
#include "app/GameApp.h"
#include "app/runner/ScreenControls.h"
#include "app/web/WebState.h"
#include "engine/core/Clock.h"
#include "engine/platform/StandInAdSdk.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/leveldata/TableManager.h"
#include "game/levelgen/Endless.h"
#include "game/save/GameDataManager.h"
#include "scene/AssetFiles.h"

namespace {

// Where storage.js mounts the browser's storage and where the packed assets are.
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/assets";

// Tells a new prefs.json from the last one written back: each save replaces the file (a new
// node), so the node number changes even when the size and the millisecond do not.
struct FileStamp {
    ino_t node = 0;
    off_t size = -1;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

struct WebGame {
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<engine::SdlAudioDevice> audio;
    std::unique_ptr<app::GameApp> game;
    std::unique_ptr<app::FrameBody> body;  // after the game it runs: it goes first
    std::string prefsPath;
    FileStamp written;
    int syncs = 0;
    std::deque<double> tickMs;  // the latest frames' cost, for measurements
};

// Lives until the page goes: the browser's loop never returns to main.
WebGame* page = nullptr;

// The stand-in ads as on the desktop (a card until closed), or another of its settings named in
// the page's address (`?ads=instant`). The page has no threads: the SDK's answers come from the
// browser's event loop, after the call that asked.
std::unique_ptr<engine::StandInAdSdk> MakeAds() {
    const std::string asked =
        emscripten_run_script_string("new URLSearchParams(location.search).get('ads') || ''");
    std::optional<engine::StandInAdSettings> settings = engine::StandInAdSettings::Named(
        asked.empty() ? std::string_view("card") : std::string_view(asked));
    if (!settings) {
        std::fprintf(stderr,
                     "plugboard: unknown ads setting \"%s\" in the page address (%s); "
                     "showing cards\n",
                     asked.c_str(), engine::StandInAdSettings::kNames);
        settings = engine::StandInAdSettings{};
    }
    auto later = [](std::function<void()> run) {
        emscripten_async_call(
            [](void* arg) {
                std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(arg));
                (*f)();
            },
            new std::function<void()>(std::move(run)), 0);
    };
    return std::make_unique<engine::StandInAdSdk>(std::move(*settings), later);
}

// Notes a step's cost for measurements: Module[group][name], in milliseconds.
void Mark(const char* group, const char* name, double ms) {
    EM_ASM(Module.plugboardMark(UTF8ToString($0), UTF8ToString($1), $2), group, name, ms);
}

// Puts the data folder in the browser's storage when prefs.json changed since the last time.
// Called in the task that saved (the frame of a win or a switch, a hide), so a reload issued
// right after it in the same task still finds the save.
void SyncIfSaved() {
    const FileStamp now = StampOf(page->prefsPath);
    if (now == page->written) return;
    page->written = now;
    ++page->syncs;
    EM_ASM(Module.plugboardSyncData(););
}

// Writes everything the game holds, as a pause does, and hands it to the browser.
void SaveNow() {
    GameDataManager* data = GameDataManager::Instance();
    if (data != nullptr && data->levelDatas) data->Start_Save_All_Game_Data();
    SyncIfSaved();
}

// The page's safe area (CSS env(safe-area-inset-*), read through shell.html) in drawable pixels.
engine::SafeInsets PageSafeArea(int drawableWidth) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double perCss = cssW > 0 ? drawableWidth / cssW : 1;
    auto inset = [perCss](int i) {
        const double css = EM_ASM_DOUBLE({ return Module.plugboardSafeInset($0); }, i);
        return static_cast<int>(css * perCss + 0.5);
    };
    return {inset(0), inset(1), inset(2), inset(3)};
}

void Frame() {
    engine::SdlPlatform& platform = *page->platform;
    app::FrameBody& body = *page->body;
    const engine::PumpResult pumped = platform.PumpEvents(&page->game->scene(), 0);
    const double t0 = emscripten_get_now();
    if (body.Run({pumped.life, pumped.back, pumped.quit}) != app::FrameEnd::Go) {
        page->game->End();  // the saved data is written here
        SyncIfSaved();
        emscripten_cancel_main_loop();
        return;
    }
    const double t1 = emscripten_get_now();
    if (body.Draw(pumped.redraw).changed) {
        const double t2 = emscripten_get_now();
        platform.Present(body.list());
        if (body.presented() == 0) {
            Mark("firstFrameSteps", "frame", t1 - t0);
            Mark("firstFrameSteps", "list", t2 - t1);
            Mark("firstFrameSteps", "present", emscripten_get_now() - t2);
        }
        body.Shown();
        if (body.presented() == 1) EM_ASM(Module.plugboardFirstFrame(););
    }
    SyncIfSaved();
}

void Tick() {
    const double start = emscripten_get_now();
    const bool first = page->body->presented() == 0;
    Frame();
    page->tickMs.push_back(emscripten_get_now() - start);
    if (first && page->body->presented() == 1)
        EM_ASM(Module.firstFrameCostMs = $0;, page->tickMs.back());
    if (page->tickMs.size() > 120) page->tickMs.pop_front();
}

// A hidden page is the game's pause: SDL has queued the window's hidden event by now (its
// listener was added first); handling it here, not at the next animation frame (there is none
// while hidden), pauses the game at once. The save is made here too, whether or not SDL's event
// came, and reaches the browser's storage before the page may be dropped.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (page == nullptr || !page->game || !page->game->running()) return EM_FALSE;
    if (e->hidden) {
        page->platform->PumpEvents(&page->game->scene(), 0);
        SaveNow();
    }
    return EM_FALSE;
}

int Run() {
    page = new WebGame;
    page->prefsPath = std::string(kDataDir) + "/prefs.json";
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    engine::SdlWindowOptions w;
    app::NameTheGame(w);
    w.width = cssW >= 64 ? static_cast<int>(cssW) : 540;
    w.height = cssH >= 64 ? static_cast<int>(cssH) : 960;
    w.assetsDir = kAssetsDir;
    w.dataDir = kDataDir;
    page->platform = std::make_unique<engine::SdlPlatform>(std::move(w));
    page->platform->SetAds(MakeAds());
    // Without threads here the device tends its output from the browser's timers; the browser's
    // audio context starts at the page's first press or key.
    page->audio = std::make_unique<engine::SdlAudioDevice>(kAssetsDir);
    // The start-up's steps, for measurements (Module.startSteps, milliseconds each).
    double mark = emscripten_get_now();
    const double start = mark;
    auto step = [&mark](const char* name) {
        const double now = emscripten_get_now();
        Mark("startSteps", name, now - mark);
        mark = now;
    };
    try {
        // The game first, the window after, as the desktop does: a browser's GPU may still be
        // coming up just after the browser started, and the window's WebGL context waits for it.
        page->game = std::make_unique<app::GameApp>(
            *page->platform, page->audio.get(), std::make_unique<engine::RealClock>(), kAssetsDir);
        step("assets");
        const bool started = page->game->Start();
        step("scene");
        if (!started) {
            std::fprintf(stderr, "plugboard: the game's start-up did not finish\n");
            return 1;
        }
        page->platform->OpenWindow();
        step("window");
    } catch (const scene::AssetError& e) {
        std::fprintf(stderr, "plugboard: cannot read the assets: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plugboard: the game failed to start: %s\n", e.what());
        return 1;
    }
    page->game->StartCurrentLevel();
    // A page cannot close itself: the back action on the level select does nothing here.
    page->body = std::make_unique<app::FrameBody>(*page->game, /*mayClose=*/false);
    // A phone turned or a toolbar gone: the bars may have moved too.
    page->body->onResize = [](int w, int) { page->platform->SetSafeAreaInsets(PageSafeArea(w)); };
    // The page's bars and the drawable's real size are known once the window is up.
    const int drawW = page->platform->ScreenWidth(), drawH = page->platform->ScreenHeight();
    page->platform->SetSafeAreaInsets(PageSafeArea(drawW));
    page->game->ScreenResized(drawW, drawH);
    EM_ASM(Module.buildMs = $0;, emscripten_get_now() - start);
    page->written = StampOf(page->prefsPath);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibility);
    return 0;
}

}  // namespace

// The page's view of the game (tests/web reads it): one JSON object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plugboard_state() {
    static std::string text;
    if (page == nullptr || !page->game || !page->game->running()) {
        text = "null";
    } else {
        text =
            web::StateJson(*page->game, page->body->presented(), page->syncs, page->tickMs).dump();
    }
    return text.c_str();
}

// Where the screens' controls and level entries are (as the headless runner's dumps give them),
// for the browser test to press them as a player would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plugboard_screens() {
    static std::string text;
    if (page == nullptr || !page->game || !page->game->running()) {
        text = "null";
    } else {
        text = runner::ScreensState(page->game->scene()).dump();
    }
    return text.c_str();
}

// Endless steps 1 to `steps` made here, as the game makes them: their bytes' hash (the suite
// and the arm64 suite check the same figure for 100) and the page's time per level, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plugboard_endless_hash(int steps) {
    static std::string text;
    const TableManager* tables = TableManager::Instance();
    if (tables == nullptr || steps < 1) return "null";
    std::vector<generator::Level> levels;
    double total = 0, worst = 0;
    for (int step = 1; step <= steps; ++step) {
        const double start = emscripten_get_now();
        levels.push_back(
            generator::MakeLevel(step, generator::EndlessSeed(step), tables->pieceShapes, step));
        const double ms = emscripten_get_now() - start;
        total += ms;
        worst = std::max(worst, ms);
    }
    char hash[17];
    std::snprintf(
        hash, sizeof hash, "%016llx",
        static_cast<unsigned long long>(generator::HashText(generator::MadeSetText(levels))));
    text = nlohmann::json{{"hash", hash}, {"meanMs", total / steps}, {"worstMs", worst}}.dump();
    return text.c_str();
}

// Saves now (storage.js calls it when the page is left: pagehide).
extern "C" EMSCRIPTEN_KEEPALIVE void plugboard_save() {
    if (page != nullptr && page->game && page->game->running()) SaveNow();
}

int main() {
    if (Run() != 0) {
        EM_ASM(Module.plugboardFailed(););
        return 1;
    }
    // The first frame now, not at the next animation frame: the page shows it that much sooner.
    Tick();
    emscripten_set_main_loop(&Tick, 0, 1);
    return 0;
}
