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
bool OpaqueInside(const std::vector<std::uint32_t>& px, int w, int h, int& x, int& y, int& iw,
                  int& ih) {
    if (w < 16 || h < 16) return false;
    thread_local std::vector<int> left, right;
    left.assign(static_cast<std::size_t>(h), 0);
    right.assign(static_cast<std::size_t>(h), 0);
    const int mid = w / 2;
    auto solid = [&](int cx, int cy) {
        const std::size_t at = static_cast<std::size_t>(cy) * static_cast<std::size_t>(w) +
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
    sources_.clear();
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
    for (auto it = sources_.begin(); it != sources_.end();)
        it = frame_ - it->second.lastUsed > 1 ? sources_.erase(it) : std::next(it);
    placedThisFrame_.clear();
}

const std::vector<std::uint32_t>* DrawnCopies::SourcePixels(const Key& image, SDL_Texture* source,
                                                            int sw, int sh) {
    Source& s = sources_[image.image];
    s.lastUsed = frame_;
    const std::size_t n = static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh);
    if (s.generation == image.generation && s.pixels.size() == n) return &s.pixels;
    if (!ReadBack(source, sw, sh)) {
        sources_.erase(image.image);
        return nullptr;
    }
    s.generation = image.generation;
    s.pixels = source_;
    return &s.pixels;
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
    const std::vector<std::uint32_t>* from = SourcePixels(image, source, sw, sh);
    const float det = across.x * down.y - across.y * down.x;
    if (from == nullptr || std::fabs(det) < 1e-6f) return nullptr;
    if (p.texture == nullptr || p.width != w || p.height != h) {
        if (p.texture != nullptr) SDL_DestroyTexture(p.texture);
        p.texture = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (p.texture == nullptr) return nullptr;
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
    out_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const float fw = static_cast<float>(sw), fh = static_cast<float>(sh);
    std::size_t k = 0;
    for (int y = 0; y < h; ++y) {
        const float qx = static_cast<float>(area.x0) + 0.5f - corner.x;
        const float qy = static_cast<float>(area.y0 + y) + 0.5f - corner.y;
        float u = qx * dudx + qy * dudy;
        float v = qx * dvdx + qy * dvdy;
        for (int x = 0; x < w; ++x, u += dudx, v += dvdx) {
            std::uint32_t px = 0;
            if (u >= 0 && u < 1 && v >= 0 && v < 1) {
                const int sx = std::min(static_cast<int>(u * fw), sw - 1);
                const int sy = std::min(static_cast<int>(v * fh), sh - 1);
                px = (*from)[static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) +
                             static_cast<std::size_t>(sx)];
                if (image.rgba != 0xFFFFFFFFu) px = Tint(px, image.rgba);
            }
            out_[k++] = px;
        }
    }
    SDL_UpdateTexture(p.texture, nullptr, out_.data(), w * static_cast<int>(sizeof(Uint32)));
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

DrawnCopies::Copy* DrawnCopies::Keep(const Key& key, const std::vector<std::uint32_t>& pixels,
                                     bool opaque) {
    const std::size_t n = pixels.size();
    if (n > budget_) return nullptr;
    MakeRoom(n);
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STATIC, key.width, key.height);
    if (t == nullptr) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels.data(), key.width * static_cast<int>(sizeof(Uint32)));
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    Copy& c = copies_[key];
    c = Copy{};
    c.texture = t;
    c.opaque = opaque;
    c.pixels = n;
    c.lastUsed = frame_;
    if (!opaque && !OpaqueInside(pixels, key.width, key.height, c.innerX, c.innerY, c.innerWidth,
                                 c.innerHeight))
        c.innerWidth = c.innerHeight = 0;
    pixels_ += n;
    ++made_;
    return &c;
}

// The image's pixels as they are, into source_, read back through a target of its size (the
// software renderer keeps none where they can be read).
bool DrawnCopies::ReadBack(SDL_Texture* source, int sw, int sh) {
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
    source_.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    bool read = SDL_SetRenderTarget(renderer_, scratch) == 0 &&
                SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0 &&
                SDL_RenderReadPixels(renderer_, nullptr, kFormat, source_.data(),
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

    if (!ReadBack(source, sw, sh)) return nullptr;
    const std::vector<std::uint32_t>& from = source_;

    // Each pixel takes the image's pixel under its centre (nearest, as the renderer samples).
    auto corner = [](std::uint8_t c) { return std::pair<float, float>(c & 1, c >> 1); };
    const auto [u0, v0] = corner(key.turn.topLeft);
    const auto [u1, v1] = corner(key.turn.topRight);
    const auto [u2, v2] = corner(key.turn.bottomLeft);
    out_.resize(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height));
    bool opaque = true;
    std::size_t k = 0;
    for (int y = 0; y < key.height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(key.height);
        for (int x = 0; x < key.width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(key.width);
            const float u = u0 + fx * (u1 - u0) + fy * (u2 - u0);
            const float v = v0 + fx * (v1 - v0) + fy * (v2 - v0);
            const int sx = std::clamp(static_cast<int>(u * static_cast<float>(sw)), 0, sw - 1);
            const int sy = std::clamp(static_cast<int>(v * static_cast<float>(sh)), 0, sh - 1);
            std::uint32_t p = from[static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw) +
                                   static_cast<std::size_t>(sx)];
            if (key.rgba != 0xFFFFFFFFu) p = Tint(p, key.rgba);
            opaque = opaque && (p >> 24) == 0xFF;
            out_[k++] = p;
        }
    }
    return Keep(key, out_, opaque);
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
    if (atlas.alpha.size() != n) return nullptr;
    out_.resize(n);
    const std::uint32_t white = 0xFFFFFFu;
    for (std::size_t i = 0; i < n; ++i)
        out_[i] = Tint((static_cast<std::uint32_t>(atlas.alpha[i]) << 24) | white, key.rgba);
    Copy* c = Keep(key, out_, false);
    return c != nullptr ? c->texture : nullptr;
}

}  // namespace engine
