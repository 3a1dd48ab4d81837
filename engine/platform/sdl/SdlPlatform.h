// The desktop platform over SDL2: the window and its renderer, events into input, pause and quit.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/AppEvent.h"
#include "engine/platform/MouseAsTouch.h"
#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlRenderer.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Scene;

struct SdlWindowOptions {
    int width = 540;  // window size in screen points
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    std::string title;
    std::string assetsDir;  // a folder or an archive (see OpenAssets)
    // Where prefs.json lives; empty: the per-user folder SDL keeps for `organisation` and
    // `dataFolder` (SDL_GetPrefPath), else DefaultDataFolder(dataFolder). Renaming either moves
    // every player's saved data.
    std::filesystem::path dataDir;
    std::string organisation;
    std::string dataFolder;
    // The system's bars to simulate, in pixels of the drawable.
    SafeInsets safeArea;
};

// What a round of events asked for.
struct PumpResult {
    bool quit = false;    // window closed, SIGINT or SIGTERM
    bool back = false;    // Escape, or the Android back key
    bool redraw = false;  // the window's contents were lost or its size changed
    // The app's life, in the order it came; the renderer's part is done already (a reset
    // rebuilds its textures, low memory drops its caches), the game's is the front end's.
    std::vector<AppEvent> life;
};

// The screen the game sees is the drawable size in pixels (larger than the window's size in
// points on a high-density display); portrait when height >= width.
//
// Input: the mouse is touch 0 (pressed, moved while held, released) and also feeds the mouse
// source; real touches are touches, numbered from the lowest free id. The twins SDL makes of
// each (mouse events from touches, touches from the mouse) are dropped, so nothing is handled
// twice. Losing focus or being minimised releases what is held and sends the pause (true);
// getting focus back sends the resume (false).
//
// The app's life (background, foreground, low memory, terminating, render resets) is noted by an
// event watch from whatever thread SDL reports it on and handed over in PumpEvents, on the main
// thread, before any wait: on Android the pump may block once the app is paused.
class SdlPlatform : public Platform {
public:
    // Reads the saved preferences; the window opens later, so that a scene can be built (and
    // its images decoded) while SDL sets the display up. Until then the screen is the window
    // size asked for.
    explicit SdlPlatform(SdlWindowOptions options);
    // Opens the window and its renderer (once). Throws std::runtime_error (with SDL's reason)
    // when no window can be made, as without a display. The screen size changes to the
    // drawable size at the next PumpEvents, never from here, so that another thread may build
    // the scene meanwhile.
    void OpenWindow();
    bool windowOpen() const { return window_ != nullptr; }
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    int ScreenWidth() const override { return drawableWidth_; }
    int ScreenHeight() const override { return drawableHeight_; }
    ScreenOrientation Orientation() const override;
    PreferenceStore& Preferences() override { return *prefs_; }

    // Waits up to `timeoutMs` for the first event (0: does not wait, negative: no limit), then
    // handles every waiting event. `scene` (may be null) hears pause and resume. Nothing before
    // OpenWindow.
    PumpResult PumpEvents(Scene* scene, int timeoutMs);
    // Draws the list and shows it.
    void Present(const DrawList& list);

    // Throws std::logic_error before OpenWindow.
    SdlRenderer& renderer();
    // True when presenting waits for the display's refresh.
    bool vsync() const { return vsync_; }
    bool paused() const { return paused_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // Posts a quit request, as closing the window does (any thread).
    static void RequestQuit();
    // Ends a PumpEvents wait without any other effect (any thread): the dispatch queue's wake
    // hook. Does nothing before a window opens.
    static void Wake();
    // Frees what SDL keeps for the calling thread (its error text): call before a thread that
    // used SDL and was not made by SDL ends.
    static void ReleaseThreadState();

protected:
    void OpenInBrowser(const std::string& url) override;

private:
    // SDL's event watch, on whatever thread SDL reports on (Android: Java's UI thread for the
    // app's life): it only notes the app events, for the main thread to take.
    static int NoteLife(void* self, SDL_Event* e);
    // Main thread: what the watch noted, into `result`.
    void TakeLife(PumpResult& result);
    void RefreshSize();
    void Pause(Scene* scene, bool paused);
    Vector2 FromWindowPoint(int x, int y) const;
    int FingerId(long long sdlFinger, bool take);

    SdlWindowOptions options_;
    SDL_Window* window_ = nullptr;
    bool wholeNext_ = true;  // the next Present shows the whole picture (exposed, resized)
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::filesystem::path dataDir_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool vsync_ = false;
    bool softwareOutput_ = false;  // the renderer draws into the window's own surface
    bool paused_ = false;
    bool sizeStale_ = false;
    bool watching_ = false;
    std::mutex lifeMutex_;
    std::vector<AppEvent> lifeNoted_;  // by the watch, not yet taken
    MouseAsTouch mouse_;
    Vector2 mouseAt_;
    std::map<long long, int> fingers_;  // SDL finger -> touch id
    std::map<long long, Vector2> fingerAt_;
};

}  // namespace engine
