// The floor for the start-up and memory measurements: a window opened the way the game opens its
// own (same flags, same renderer choice), one frame of two colours shown, then asleep until closed.
//
//   bare_window [--window WxH]
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

bool HasGraphicsDevice() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (e.path().filename().string().starts_with("renderD")) return true;
    }
    return std::filesystem::exists("/dev/nvidia0", ec);
}

}  // namespace

int main(int argc, char** argv) {
    int width = 540, height = 960;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "bare_window: --window wants WxH\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    // The game's choice: SDL's own software renderer where there is no GPU, presenting straight
    // to the window's surface.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && !HasGraphicsDevice())
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (wanted != nullptr && SDL_strcasecmp(wanted, "software") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    bool draw = true;
    while (true) {
        if (draw) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            SDL_SetRenderDrawColor(renderer, 30, 60, 90, 255);
            SDL_RenderClear(renderer);
            // A second colour, so a watcher can tell a painted frame from a blank window.
            const SDL_Rect band{0, h / 3, w, h / 3};
            SDL_SetRenderDrawColor(renderer, 200, 180, 60, 255);
            SDL_RenderFillRect(renderer, &band);
            SDL_RenderPresent(renderer);
            draw = false;
        }
        SDL_Event e;
        if (SDL_WaitEvent(&e) == 0) break;
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            draw = true;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
