// Images copied at the size, turn and tint they are drawn with.
#include "engine/platform/sdl/DrawnCopies.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {
namespace {

constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

// Frames a copy is kept without being drawn (an entry scrolled out of view and back).
constexpr std::int64_t kKeepFrames = 120;

// As SDL's blitters tint: each channel times the tint's over 255, rounded down.
std::uint32_t Tint(std::uint32_t argb, std::uint32_t rgba) {
    const std::uint32_t a = ((argb >> 24) * (rgba & 0xFF)) / 255;
    const std::uint32_t r = (((argb >> 16) & 0xFF) * (rgba >> 24)) / 255;
    const std::uint32_t g = (((argb >> 8) & 0xFF) * ((rgba >> 16) & 0xFF)) / 255;
    const std::uint32_t b = ((argb & 0xFF) * ((rgba >> 8) & 0xFF)) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The largest rectangle of full alpha about the middle of a `w` x `h` image, found over the run of
// opaque pixels through the middle of each row; false when it is not worth drawing apart (a
// quarter of the image or less).
bool OpaqueInside(const std::uint32_t* px, int pitch, int w, int h, int& x, int& y, int& iw,
                  int& ih) {
    if (w < 16 || h < 16) return false;
    thread_local std::vector<int> left, right;
    left.assign(static_cast<std::size_t>(h), 0);
    right.assign(static_cast<std::size_t>(h), 0);
    const int mid = w / 2;
    auto solid = [&](int cx, int cy) {
        const std::size_t at = static_cast<std::size_t>(cy) * static_cast<std::size_t>(pitch) +
                               static_cast<std::size_t>(cx);
        return (px[at] >> 24) == 0xFF;
    };
    for (int r = 0; r < h; ++r) {
        int l = mid, e = mid;
        if (solid(mid, r)) {
            while (l > 0 && solid(l - 1, r))
                --l;
            while (e < w && solid(e, r))
                ++e;
        }
        left[static_cast<std::size_t>(r)] = l;
        right[static_cast<std::size_t>(r)] = e;
    }
    auto run = [&](int r) {
        return right[static_cast<std::size_t>(r)] - left[static_cast<std::size_t>(r)];
    };
    // The rows about the middle with a solid run, then the best band of them narrowed to the
    // rows' common run.
    int top = h / 2, bottom = h / 2;
    while (top > 0 && run(top - 1) > 0)
        --top;
    while (bottom < h && run(bottom) > 0)
        ++bottom;
    long best = 0;
    for (int t = top; t <= h / 2 && t < bottom; ++t) {
        int l = 0, e = w;
        for (int b = t; b < bottom; ++b) {
            l = std::max(l, left[static_cast<std::size_t>(b)]);
            e = std::min(e, right[static_cast<std::size_t>(b)]);
            if (e <= l) break;
            const long area = static_cast<long>(e - l) * (b + 1 - t);
            if (area > best) {
                best = area;
                x = l;
                y = t;
                iw = e - l;
                ih = b + 1 - t;
            }
        }
    }
    return best * 4 > static_cast<long>(w) * h;
}

}  // namespace

std::size_t DrawnCopies::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.image);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.generation);
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32) |
        static_cast<std::uint32_t>(k.height));
    mix(k.turn.topLeft | (k.turn.topRight << 2) | (k.turn.bottomLeft << 4));
    mix(k.rgba);
    return h;
}

DrawnCopies::~DrawnCopies() {
    Clear();
}

void DrawnCopies::Clear() {
    for (auto& [key, c] : copies_)
        SDL_DestroyTexture(c.texture);
    copies_.clear();
    pixels_ = 0;
    for (auto& [name, list] : placed_) {
        for (Placement& p : list)
            SDL_DestroyTexture(p.texture);
    }
    placed_.clear();
    placedThisFrame_.clear();
}

void DrawnCopies::Forget(const std::string& image) {
    std::erase_if(copies_, [&](auto& entry) {
        if (entry.first.image != image) return false;
        SDL_DestroyTexture(entry.second.texture);
        pixels_ -= entry.second.pixels;
        return true;
    });
    if (auto it = placed_.find(image); it != placed_.end()) {
        for (Placement& p : it->second)
            SDL_DestroyTexture(p.texture);
        placed_.erase(it);
    }
}

void DrawnCopies::EndFrame() {
    ++frame_;
    std::erase_if(copies_, [&](auto& entry) {
        if (frame_ - entry.second.lastUsed <= kKeepFrames) return false;
        SDL_DestroyTexture(entry.second.texture);
        pixels_ -= entry.second.pixels;
        return true;
    });
    // Turned images change from frame to frame: theirs are let go as soon as they are not drawn.
    for (auto it = placed_.begin(); it != placed_.end();) {
        std::erase_if(it->second, [&](Placement& p) {
            if (frame_ - p.lastUsed <= 1) return false;
            SDL_DestroyTexture(p.texture);
            return true;
        });
        it = it->second.empty() ? placed_.erase(it) : std::next(it);
    }
    placedThisFrame_.clear();
}

bool DrawnCopies::Open(SDL_Texture* source, int sw, int sh, SourceView& view) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    void* pixels = nullptr;
    int pitch = 0;
    // The software renderer's streaming texture locks onto its own surface, pixels and all.
    if (SDL_QueryTexture(source, &format, &access, &w, &h) == 0 && format == kFormat &&
        access == SDL_TEXTUREACCESS_STREAMING && w == sw && h == sh &&
        SDL_LockTexture(source, nullptr, &pixels, &pitch) == 0) {
        view.pixels = static_cast<const std::uint32_t*>(pixels);
        view.pitch = pitch / static_cast<int>(sizeof(Uint32));
        view.locked = source;
        return true;
    }
    if (!ReadBack(source, sw, sh, view.own)) return false;
    view.pixels = view.own.data();
    view.pitch = sw;
    return true;
}

void DrawnCopies::Close(SourceView& view) {
    if (view.locked != nullptr) SDL_UnlockTexture(view.locked);
    view = SourceView{};
}

SDL_Texture* DrawnCopies::Begin(int w, int h, std::uint32_t*& pixels, int& pitch) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (t == nullptr) return nullptr;
    void* at = nullptr;
    if (SDL_LockTexture(t, nullptr, &at, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    pixels = static_cast<std::uint32_t*>(at);
    pitch /= static_cast<int>(sizeof(Uint32));
    return t;
}

SDL_Texture* DrawnCopies::Placed(const Key& image, SDL_Texture* source, int sw, int sh,
                                 Vector2 corner, Vector2 across, Vector2 down,
                                 const PixelRect& area) {
    const int w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return nullptr;
    std::vector<Placement>& list = placed_[image.image];
    const std::size_t index = placedThisFrame_[image.image]++;
    if (index >= list.size()) list.resize(index + 1);
    Placement& p = list[index];
    p.lastUsed = frame_;
    if (p.texture != nullptr && p.image == image && p.corner == corner && p.across == across &&
        p.down == down && p.area == area)
        return p.texture;
    const float det = across.x * down.y - across.y * down.x;
    if (std::fabs(det) < 1e-6f) return nullptr;
    SourceView from;
    if (!Open(source, sw, sh, from)) return nullptr;
    if (p.texture == nullptr || p.width != w || p.height != h) {
        if (p.texture != nullptr) SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (p.texture == nullptr) {
            Close(from);
            return nullptr;
        }
        p.width = w;
        p.height = h;
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeNearest);
    }
    p.image = image;
    p.corner = corner;
    p.across = across;
    p.down = down;
    p.area = area;
    // Each pixel centre back into the image: u along `across`, v along `down`, both in [0, 1)
    // inside it; linear in x and y, so stepped along each row.
    const float dudx = down.y / det, dudy = -down.x / det;
    const float dvdx = -across.y / det, dvdy = across.x / det;
    void* at = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(p.texture, nullptr, &at, &pitch) != 0) {
        Close(from);
        p.image = Key{};
        return nullptr;
    }
    const float fw = static_cast<float>(sw), fh = static_cast<float>(sh);
    laidOut_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const bool tinted = image.rgba != 0xFFFFFFFFu;
    auto inside = [](float a, float b) { return a >= 0 && a < 1 && b >= 0 && b < 1; };
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(at) +
                                                              static_cast<std::size_t>(y) *
                                                                  static_cast<std::size_t>(pitch));
        const float qx = static_cast<float>(area.x0) + 0.5f - corner.x;
        const float qy = static_cast<float>(area.y0 + y) + 0.5f - corner.y;
        float u = qx * dudx + qy * dudy;
        float v = qx * dvdx + qy * dvdy;
        // u and v step the same way along the row, so the pixels inside the image are one run:
        // the blank before it, the run, then blank to the row's end. The steps are added one by
        // one as they always were, so each pixel samples what it did.
        int x = 0;
        for (; x < w && !inside(u, v); ++x, u += dudx, v += dvdx)
            row[x] = 0;
        for (; x < w && inside(u, v); ++x, u += dudx, v += dvdx) {
            const int sx = std::min(static_cast<int>(u * fw), sw - 1);
            const int sy = std::min(static_cast<int>(v * fh), sh - 1);
            std::uint32_t px = from.At(sx, sy);
            // Blending passes a clear pixel's colour over unseen: no tint for it.
            if (tinted) px = (px >> 24) != 0 ? Tint(px, image.rgba) : 0;
            row[x] = px;
        }
        if (x < w) std::fill(row + x, row + w, 0u);
    }
    SDL_UnlockTexture(p.texture);
    Close(from);
    return p.texture;
}

void DrawnCopies::MakeRoom(std::size_t pixels) {
    while (!copies_.empty() && pixels_ + pixels > budget_) {
        auto oldest = std::min_element(copies_.begin(), copies_.end(), [](auto& a, auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        SDL_DestroyTexture(oldest->second.texture);
        pixels_ -= oldest->second.pixels;
        copies_.erase(oldest);
    }
}

DrawnCopies::Copy* DrawnCopies::Keep(const Key& key, SDL_Texture* t, const std::uint32_t* pixels,
                                     int pitch, bool opaque) {
    const std::size_t n =
        static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height);
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    Copy& c = copies_[key];
    c = Copy{};
    c.texture = t;
    c.opaque = opaque;
    c.pixels = n;
    c.lastUsed = frame_;
    if (!opaque && !OpaqueInside(pixels, pitch, key.width, key.height, c.innerX, c.innerY,
                                 c.innerWidth, c.innerHeight))
        c.innerWidth = c.innerHeight = 0;
    SDL_UnlockTexture(t);
    pixels_ += n;
    ++made_;
    return &c;
}

// The image's pixels as they are, read back through a target of its size (for a texture that
// cannot be locked).
bool DrawnCopies::ReadBack(SDL_Texture* source, int sw, int sh, std::vector<std::uint32_t>& into) {
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    SDL_Texture* scratch = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_TARGET, sw, sh);
    if (scratch == nullptr) return false;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureBlendMode(source, &mode);
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    into.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    bool read = SDL_SetRenderTarget(renderer_, scratch) == 0 &&
                SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0 &&
                SDL_RenderReadPixels(renderer_, nullptr, kFormat, into.data(),
                                     sw * static_cast<int>(sizeof(Uint32))) == 0;
    SDL_SetRenderTarget(renderer_, before);
    SDL_DestroyTexture(scratch);
    SDL_SetTextureBlendMode(source, mode);
    SDL_SetTextureColorMod(source, r, g, b);
    SDL_SetTextureAlphaMod(source, a);
    return read;
}

const DrawnCopies::Copy* DrawnCopies::Get(const Key& key, SDL_Texture* source, int sw, int sh) {
    if (auto it = copies_.find(key); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    if (key.width <= 0 || key.height <= 0 || sw <= 0 || sh <= 0) return nullptr;
    if (static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height) > budget_)
        return nullptr;

    // Room first: the copy is made straight into its texture, the source's pixels beside it.
    MakeRoom(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height));
    SourceView from;
    if (!Open(source, sw, sh, from)) return nullptr;
    std::uint32_t* out = nullptr;
    int pitch = 0;
    SDL_Texture* t = Begin(key.width, key.height, out, pitch);
    if (t == nullptr) {
        Close(from);
        return nullptr;
    }

    // Each pixel takes the image's pixel under its centre (nearest, as the renderer samples).
    auto corner = [](std::uint8_t c) { return std::pair<float, float>(c & 1, c >> 1); };
    const auto [u0, v0] = corner(key.turn.topLeft);
    const auto [u1, v1] = corner(key.turn.topRight);
    const auto [u2, v2] = corner(key.turn.bottomLeft);
    bool opaque = true;
    for (int y = 0; y < key.height; ++y) {
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(key.height);
        for (int x = 0; x < key.width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(key.width);
            const float u = u0 + fx * (u1 - u0) + fy * (u2 - u0);
            const float v = v0 + fx * (v1 - v0) + fy * (v2 - v0);
            const int sx = std::clamp(static_cast<int>(u * static_cast<float>(sw)), 0, sw - 1);
            const int sy = std::clamp(static_cast<int>(v * static_cast<float>(sh)), 0, sh - 1);
            std::uint32_t p = from.At(sx, sy);
            if (key.rgba != 0xFFFFFFFFu) p = Tint(p, key.rgba);
            opaque = opaque && (p >> 24) == 0xFF;
            row[x] = p;
        }
    }
    Close(from);
    return Keep(key, t, out, pitch, opaque);
}

SDL_Texture* DrawnCopies::Tinted(const Key& key, const GeneratedImage& atlas) {
    if (auto it = copies_.find(key); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    if (key.width != atlas.width || key.height != atlas.height || atlas.width <= 0 ||
        atlas.height <= 0)
        return nullptr;
    const std::size_t n =
        static_cast<std::size_t>(atlas.width) * static_cast<std::size_t>(atlas.height);
    if (atlas.alpha.size() != n || n > budget_) return nullptr;
    MakeRoom(n);
    std::uint32_t* out = nullptr;
    int pitch = 0;
    SDL_Texture* t = Begin(atlas.width, atlas.height, out, pitch);
    if (t == nullptr) return nullptr;
    const std::uint32_t white = 0xFFFFFFu;
    for (int y = 0; y < atlas.height; ++y) {
        const std::uint8_t* from = atlas.alpha.data() + static_cast<std::size_t>(y) *
                                                            static_cast<std::size_t>(atlas.width);
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < atlas.width; ++x)
            row[x] = Tint((static_cast<std::uint32_t>(from[x]) << 24) | white, key.rgba);
    }
    Copy* c = Keep(key, t, out, pitch, false);
    return c != nullptr ? c->texture : nullptr;
}

}  // namespace engine
