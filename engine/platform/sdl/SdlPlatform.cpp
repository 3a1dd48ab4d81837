// The SDL window, its renderer and the translation of SDL events into the game's input.
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/desktop/JsonFilePreferenceStore.h"

namespace engine {
namespace {

// A GPU the display can render with: desktop Linux's device nodes for one. Elsewhere (Android
// included) always assumed.
bool HasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (e.path().filename().string().starts_with("renderD")) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

// The game reads no typed text, so X11's input method needs no compose table: without one
// SDL's video starts about 8 ms sooner (libX11 parses the locale's table of thousands of
// sequences as the window system starts). Kept when the player names a table of their own.
// Set here, before another thread may read the environment.
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
bool composeSkipped = false;
#endif

void SkipComposeTable() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    if (composeSkipped || getenv("XCOMPOSEFILE") != nullptr) return;
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    composeSkipped = true;
#endif
}

// What the game starts (a browser) takes the player's compose table again.
void RestoreComposeTable() {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    const char* table = getenv("XCOMPOSEFILE");
    if (composeSkipped && table != nullptr && std::string_view(table) == "/dev/null")
        unsetenv("XCOMPOSEFILE");
    composeSkipped = false;
#endif
}

// Faults in the pages of the software renderer's output, the window's framebuffer, on several
// threads at once: one thread clearing it, page by page, took 9 ms at 1080 x 1920 (2.6 at 540 x
// 960), four threads asking the kernel for them 3 ms. False where there is nothing to do so (a
// GPU's renderer, another system).
bool FaultInFramebuffer(SDL_Window* window, SDL_Renderer* renderer) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__) && \
    defined(MADV_POPULATE_WRITE)
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0)
        return false;
    // The surface the renderer made: asked for again, it is that one.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->pixels == nullptr) return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(surface->pixels) / page * page;
    const std::uintptr_t to =
        reinterpret_cast<std::uintptr_t>(surface->pixels) +
        static_cast<std::uintptr_t>(surface->pitch) * static_cast<std::uintptr_t>(surface->h);
    const std::uintptr_t pages = (to - from + page - 1) / page;
    const unsigned parts = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::atomic<bool> failed{false};
    auto fault = [&](unsigned part) {
        const std::uintptr_t a = from + pages * part / parts * page;
        const std::uintptr_t b = from + pages * (part + 1) / parts * page;
        if (b > a && madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE) != 0)
            failed = true;  // an older kernel: the first draw faults them in
    };
    std::vector<std::thread> helpers;
    for (unsigned part = 1; part < parts; ++part)
        helpers.emplace_back(fault, part);
    fault(0);
    for (std::thread& t : helpers)
        t.join();
    return !failed;
#else
    (void)window;
    (void)renderer;
    return false;
#endif
}

}  // namespace

SdlPlatform::SdlPlatform(SdlWindowOptions options) : options_(std::move(options)) {
    SkipComposeTable();
    SetSafeAreaInsets(options_.safeArea);
    UseAssets(options_.assetsDir);
    dataDir_ = options_.dataDir;
    if (dataDir_.empty()) {
        if (options_.dataFolder.empty())
            throw std::invalid_argument("no data folder: neither a path nor a name for it");
        // SDL_GetPrefPath needs no initialised subsystem.
        if (char* pref =
                SDL_GetPrefPath(options_.organisation.c_str(), options_.dataFolder.c_str())) {
            dataDir_ = pref;
            SDL_free(pref);
        } else {
            dataDir_ = DefaultDataFolder(options_.dataFolder);
        }
    }
    prefs_ = std::make_unique<JsonFilePreferenceStore>(dataDir_);
    drawableWidth_ = windowWidth_ = options_.width;
    drawableHeight_ = windowHeight_ = options_.height;
}

namespace {
// SDL's number for our wake event; 0 until the first window opens.
std::atomic<Uint32> wakeEvent{0};
}  // namespace

void SdlPlatform::OpenWindow() {
    if (window_ != nullptr) return;
    // Our own twins filter needs SDL's defaults pinned: touches make mouse events (dropped by
    // their id), the mouse makes no touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    // With no display SDL settles for a driver that shows nothing; a window nobody can see
    // would run until killed. Only take one of those when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open the window: no display (is DISPLAY set?)");
    }

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
    if (window_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open the window: " + why);
    }
    // Without a graphics device OpenGL is itself a software rasteriser, far slower to start
    // and far larger than SDL's own; take that one unless a renderer is asked for by name.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && !HasGraphicsDevice())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // SDL's software renderer would otherwise present through a hidden OpenGL one, which
    // loads the GL stack (tens of megabytes) for nothing.
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (wanted != nullptr && SDL_strcasecmp(wanted, "software") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    Uint32 rflags = SDL_RENDERER_TARGETTEXTURE;
    if (options_.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
    sdl_ = SDL_CreateRenderer(window_, -1, rflags);
    if (sdl_ == nullptr) sdl_ = SDL_CreateRenderer(window_, -1, 0);
    if (sdl_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot make a renderer for the window: " + why);
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdl_, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        softwareOutput_ = SDL_strcmp(info.name, "software") == 0;
    }
    drawer_ = std::make_unique<SdlRenderer>(sdl_, Assets());
    // Has the renderer set up its output now, while the scene may still be being built on
    // another thread. The software one draws into the window's shared framebuffer, fresh memory
    // whose every page the first draw would otherwise fault in.
    if (!FaultInFramebuffer(window_, sdl_)) {
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
        SDL_RenderClear(sdl_);
        SDL_RenderFlush(sdl_);
    }
    if (wakeEvent.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) wakeEvent.store(type);
    }
    SDL_AddEventWatch(&SdlPlatform::NoteLife, this);
    watching_ = true;
    // Read at the next PumpEvents: a scene may be being built on another thread just now.
    sizeStale_ = true;
}

SdlRenderer& SdlPlatform::renderer() {
    if (!drawer_) throw std::logic_error("SdlPlatform: the window is not open");
    return *drawer_;
}

SdlPlatform::~SdlPlatform() {
    if (window_ == nullptr) return;
    if (watching_) SDL_DelEventWatch(&SdlPlatform::NoteLife, this);
    drawer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

ScreenOrientation SdlPlatform::Orientation() const {
    return drawableHeight_ >= drawableWidth_ ? ScreenOrientation::Portrait
                                             : ScreenOrientation::Landscape;
}

void SdlPlatform::Wake() {
    const Uint32 type = wakeEvent.load();
    if (type == 0) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

void SdlPlatform::RequestQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void SdlPlatform::OpenInBrowser(const std::string& url) {
    // SDL's video read it long ago; SDL_OpenURL changes the environment as it starts the
    // browser just the same.
    RestoreComposeTable();
    if (SDL_OpenURL(url.c_str()) != 0)
        PlatformLog(LogSeverity::Warning,
                    "cannot open \"" + url + "\" in a browser: " + SDL_GetError());
}

void SdlPlatform::ReleaseThreadState() {
    SDL_TLSCleanup();
}

int SdlPlatform::NoteLife(void* self, SDL_Event* e) {
    AppEvent noted;
    switch (e->type) {
        case SDL_APP_WILLENTERBACKGROUND:
            noted = AppEvent::WillEnterBackground;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            noted = AppEvent::DidEnterForeground;
            break;
        case SDL_APP_LOWMEMORY:
            noted = AppEvent::LowMemory;
            break;
        case SDL_APP_TERMINATING:
            noted = AppEvent::Terminating;
            break;
        case SDL_RENDER_TARGETS_RESET:
            noted = AppEvent::RenderTargetsReset;
            break;
        case SDL_RENDER_DEVICE_RESET:
            noted = AppEvent::RenderDeviceReset;
            break;
        default:
            return 1;
    }
    auto& p = *static_cast<SdlPlatform*>(self);
    std::lock_guard lock(p.lifeMutex_);
    p.lifeNoted_.push_back(noted);
    return 1;
}

void SdlPlatform::TakeLife(PumpResult& result) {
    std::vector<AppEvent> taken;
    {
        std::lock_guard lock(lifeMutex_);
        taken.swap(lifeNoted_);
    }
    for (const AppEvent e : taken) {
        switch (e) {
            case AppEvent::RenderTargetsReset:
                drawer_->DropCache();
                result.redraw = true;
                break;
            case AppEvent::RenderDeviceReset:
                drawer_->ResetDevice();
                result.redraw = true;
                break;
            case AppEvent::LowMemory:
                drawer_->ReleaseMemory();
                break;
            case AppEvent::DidEnterForeground:
                result.redraw = true;
                break;
            default:
                break;
        }
        result.life.push_back(e);
    }
}

void SdlPlatform::RefreshSize() {
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    if (SDL_GetRendererOutputSize(sdl_, &drawableWidth_, &drawableHeight_) != 0) {
        drawableWidth_ = windowWidth_;
        drawableHeight_ = windowHeight_;
    }
}

Vector2 SdlPlatform::FromWindowPoint(int x, int y) const {
    const float sx = windowWidth_ > 0 ? static_cast<float>(drawableWidth_) / windowWidth_ : 1;
    const float sy = windowHeight_ > 0 ? static_cast<float>(drawableHeight_) / windowHeight_ : 1;
    // Pixel centres, bottom-left origin.
    return {(static_cast<float>(x) + 0.5f) * sx,
            static_cast<float>(drawableHeight_) - (static_cast<float>(y) + 0.5f) * sy};
}

int SdlPlatform::FingerId(long long sdlFinger, bool take) {
    if (auto it = fingers_.find(sdlFinger); it != fingers_.end()) return it->second;
    if (!take) return -1;
    // The lowest id in use by neither another finger nor the held mouse.
    for (int id = 0;; ++id) {
        bool used = mouse_.held() && id == 0;
        for (auto& [f, other] : fingers_)
            used = used || other == id;
        if (!used) return fingers_[sdlFinger] = id;
    }
}

void SdlPlatform::Pause(Scene* scene, bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // Nothing stays held across the pause: what was pressed is let go where it was.
        InputState& in = Input();
        mouse_.Up(in, mouseAt_);
        for (auto& [finger, id] : fingers_)
            in.TouchUp(id, fingerAt_[finger]);
        fingers_.clear();
        fingerAt_.clear();
    }
    if (scene != nullptr) scene->BroadcastApplicationPause(paused);
}

PumpResult SdlPlatform::PumpEvents(Scene* scene, int timeoutMs) {
    PumpResult result;
    if (window_ == nullptr) return result;
    if (sizeStale_) {
        sizeStale_ = false;
        RefreshSize();
    }
    // What the watch noted since the last round comes first, and no wait holds it back.
    TakeLife(result);
    if (!result.life.empty()) timeoutMs = 0;
    SDL_Event e;
    bool have = timeoutMs < 0   ? SDL_WaitEvent(&e) != 0
                : timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs) != 0
                                : SDL_PollEvent(&e) != 0;
    InputState& in = Input();
    while (have) {
        switch (e.type) {
            case SDL_QUIT:
                result.quit = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat == 0 && (e.key.keysym.sym == SDLK_ESCAPE ||
                                          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                    result.back = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        RefreshSize();
                        drawer_->DropCache();
                        result.redraw = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        result.redraw = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        Pause(scene, true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        Pause(scene, false);
                        result.redraw = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
            case SDL_APP_LOWMEMORY:
            case SDL_APP_TERMINATING:
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                break;  // noted by the watch as SDL reported it; taken below
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseAt_ = FromWindowPoint(e.button.x, e.button.y);
                mouse_.Down(in, mouseAt_);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mouseAt_ = FromWindowPoint(e.motion.x, e.motion.y);
                mouse_.Move(in, mouseAt_);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseAt_ = FromWindowPoint(e.button.x, e.button.y);
                mouse_.Up(in, mouseAt_);
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                in.MouseWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                const Vector2 p{e.tfinger.x * static_cast<float>(drawableWidth_),
                                (1 - e.tfinger.y) * static_cast<float>(drawableHeight_)};
                const long long finger = static_cast<long long>(e.tfinger.fingerId);
                const int id = FingerId(finger, e.type == SDL_FINGERDOWN);
                if (id < 0) break;  // began before a pause: already let go
                fingerAt_[finger] = p;
                if (e.type == SDL_FINGERDOWN) {
                    in.TouchDown(id, p);
                } else if (e.type == SDL_FINGERMOTION) {
                    in.TouchMove(id, p);
                } else {
                    in.TouchUp(id, p);
                    fingers_.erase(finger);
                    fingerAt_.erase(finger);
                }
                break;
            }
            default:
                break;
        }
        have = SDL_PollEvent(&e) != 0;
    }
    TakeLife(result);
    if (result.redraw) wholeNext_ = true;
    return result;
}

void SdlPlatform::Present(const DrawList& list) {
    // The software renderer draws into the window's own surface (made again when it resizes).
    if (softwareOutput_ && window_ != nullptr)
        renderer().SetOutputSurface(SDL_GetWindowSurface(window_));
    renderer().Draw(list);
    // The software renderer draws into the window's own surface: a frame that changed it in
    // places sends the window those alone, not the whole screen (a small moving decoration costs
    // what it covers). An exposed or resized window takes the whole picture.
    const std::vector<SDL_Rect>* areas = renderer().ChangedAreas();
    if (areas == nullptr || wholeNext_ || window_ == nullptr) {
        SDL_RenderPresent(sdl_);
    } else {
        SDL_RenderFlush(sdl_);
        if (!areas->empty() &&
            (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0)
            SDL_UpdateWindowSurfaceRects(window_, areas->data(), static_cast<int>(areas->size()));
    }
    wholeNext_ = false;
}

}  // namespace engine
