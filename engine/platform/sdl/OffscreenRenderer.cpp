// Software-surface drawing and PNG output.
#include "engine/platform/sdl/OffscreenRenderer.h"

#include <SDL.h>
#include <png.h>

#include <stdexcept>
#include <vector>

namespace engine {

OffscreenRenderer::OffscreenRenderer(int width, int height, const std::string& assetsDir,
                                     std::uint32_t format)
    : width_(width), height_(height), assets_(OpenAssets(assetsDir)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, 32, format != 0 ? format : Uint32{SDL_PIXELFORMAT_ARGB8888});
    if (surface_ == nullptr)
        throw std::runtime_error(std::string("cannot make an off-screen surface: ") +
                                 SDL_GetError());
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    if (sdl_ == nullptr) {
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
    drawer_ = std::make_unique<SdlRenderer>(sdl_, *assets_);
    drawer_->SetOutputSurface(surface_);
}

OffscreenRenderer::~OffscreenRenderer() {
    // Members are destroyed only after this body, so without the reset the drawer would outlive
    // the renderer it was given.
    drawer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
}

void OffscreenRenderer::ResetDevice() {
    // A renderer of its own rather than the same one: a texture kept from before would belong
    // to a renderer that is gone, which SDL refuses to draw (and the sanitizers catch).
    SDL_Renderer* fresh = SDL_CreateSoftwareRenderer(surface_);
    if (fresh == nullptr)
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    drawer_->ResetDevice(fresh);
    SDL_DestroyRenderer(sdl_);
    sdl_ = fresh;
}

void OffscreenRenderer::Draw(const DrawList& list) {
    drawer_->Draw(list);
    opaque_ = list.clearColor.a >= 1;
    SDL_RenderPresent(sdl_);  // the software renderer runs its queued commands here
}

Rgba8 OffscreenRenderer::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the " + std::to_string(width_) + "x" +
                                std::to_string(height_) + " surface");
    // The pitch counts bytes and may exceed four per pixel of width, so the row is found in bytes
    // before the cast: with a pitch of 40, pixel (3, 2) starts at byte 80 + 12 = 92.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    Rgba8 c;
    SDL_GetRGBA(p, surface_->format, &c.r, &c.g, &c.b, &c.a);
    if (opaque_) c.a = 255;
    return c;
}

std::size_t OffscreenRenderer::DifferingPixels(const OffscreenRenderer& other) const {
    if (other.width_ != width_ || other.height_ != height_)
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // The alpha byte as PixelAt reads it: full on an opaque frame.
    const Uint32 mine = opaque_ ? 0xFF000000u : 0u, theirs = other.opaque_ ? 0xFF000000u : 0u;
    std::size_t differing = 0;
    for (int y = 0; y < height_; ++y) {
        const auto* a = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
        const auto* b = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(other.surface_->pixels) + y * other.surface_->pitch);
        for (int x = 0; x < width_; ++x)
            differing += (a[x] | mine) != (b[x] | theirs);
    }
    return differing;
}

bool OffscreenRenderer::SavePng(const std::string& path, std::string* error) const {
    // The surface's bytes are B, G, R, A in memory (ARGB8888 read as little-endian words); the
    // alpha byte is set on an opaque frame.
    std::vector<Uint32> pixels(static_cast<std::size_t>(width_) *
                               static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
        // On an opaque frame a stored 0xFD102030 becomes 0xFF102030, its colour untouched.
        for (int x = 0; x < width_; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)] = row[x] | (opaque_ ? 0xFF000000u : 0u);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_BGRA;
    // The copied rows have no padding, so the stride is width times four.
    if (png_image_write_to_file(&image, path.c_str(), 0, pixels.data(),
                                width_ * static_cast<int>(sizeof(Uint32)), nullptr) != 0)
        return true;
    if (error != nullptr) *error = image.message;
    png_image_free(&image);
    return false;
}

}  // namespace engine
