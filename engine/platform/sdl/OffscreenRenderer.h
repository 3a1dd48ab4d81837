// Draws frames into a software surface with no display, for screenshots and pixel tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/sdl/SdlRenderer.h"

struct SDL_Surface;

namespace engine {

// One pixel as stored, 8 bits a channel.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// The same drawing code as the window, on SDL's software renderer over a surface.
class OffscreenRenderer {
public:
    // Throws std::runtime_error when the surface or the renderer cannot be made.
    // `assetsDir`: a folder or an archive (see OpenAssets). `format`: the surface's pixel format,
    // an SDL_PIXELFORMAT_* of 32 bits (0: ARGB8888; a desktop window's is RGB888, no alpha).
    OffscreenRenderer(int width, int height, const std::string& assetsDir,
                      std::uint32_t format = 0);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    void Draw(const DrawList& list);
    // As a lost device: the software renderer is made anew over the same surface and every
    // texture with it (see SdlRenderer::ResetDevice); the surface keeps the last frame. Throws
    // std::runtime_error when the new renderer cannot be made.
    void ResetDevice();
    // The pixel at (x, y) from the top-left corner; throws std::out_of_range outside the surface.
    // A frame cleared to an opaque colour is opaque everywhere, as the window shows it (the
    // software renderer's fast blending leaves the stored alpha a little short of full).
    Rgba8 PixelAt(int x, int y) const;
    // How many pixels differ from `other`'s (of the same size, else every one), as PixelAt reads
    // them.
    std::size_t DifferingPixels(const OffscreenRenderer& other) const;
    // Writes the surface as a PNG, its alpha as PixelAt reads it; false (with the reason in
    // `error`) when it cannot.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

    int width() const { return width_; }
    int height() const { return height_; }
    SdlRenderer& renderer() { return *drawer_; }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    struct SDL_Renderer* sdl_ = nullptr;
    bool opaque_ = false;  // the last frame's clear colour was
    std::unique_ptr<AssetSource> assets_;
    std::unique_ptr<SdlRenderer> drawer_;
};

}  // namespace engine
