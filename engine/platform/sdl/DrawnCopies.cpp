// Images copied at the size, turn and tint they are drawn with.
#include "engine/platform/sdl/DrawnCopies.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

namespace engine {
namespace {

// Makes and caches textures already scaled, turned and tinted as the screen shows them, so that
// drawing one is a plain blit. Get and Tinted look in copies_ first; on a miss they free room,
// have Begin lock a new texture, fill it pixel by pixel and pass it to Keep, which unlocks and
// records it. Placed keeps a separate list of slots per image for images laid at an angle, and
// these are not counted in the pixel budget. Source pixels come through Open and must be given
// back through Close. EndFrame has to run once per frame, because it advances the counter by which
// both caches age. All the pixels here are 32-bit words with alpha in the top byte.
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

// Frames a copy is kept without being drawn (an entry scrolled out of view and back).
constexpr std::int64_t kKeepFrames = 120;
// Frames a turned image's texture outlives its last drawing: the teaching hand's 60 poses a
// second against a character's 15 leave it three frames undrawn.
constexpr std::int64_t kKeepPlacedFrames = 8;

// As SDL's blitters tint: each channel times the tint's over 255, rounded down.
std::uint32_t Tint(std::uint32_t argb, std::uint32_t rgba) {
    // The two words are laid out differently: `argb` has alpha in its top byte, `rgba` has it in
    // the lowest. As an example, an alpha of 128 under a tint alpha of 128 gives 16384 / 255, so
    // 64.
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
    // Kept between calls so that their memory is reused; each thread has its own pair.
    thread_local std::vector<int> left, right;
    left.assign(static_cast<std::size_t>(h), 0);
    right.assign(static_cast<std::size_t>(h), 0);
    const int mid = w / 2;
    auto solid = [&](int cx, int cy) {
        const std::size_t at = static_cast<std::size_t>(cy) * static_cast<std::size_t>(pitch) +
                               static_cast<std::size_t>(cx);
        return (px[at] >> 24) == 0xFF;
    };
    // Row r is opaque over [left, right). A row whose middle pixel is not opaque gets left ==
    // right == mid, a run of zero.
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
    // Tries each top row from `top` down to the middle and lengthens the band one row at a time.
    // The common run [l, e) can only shrink as rows join, so once it is empty no longer band from
    // this top can do better.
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
    // For a 16 x 16 image the rectangle must cover more than 64 of the 256 pixels. The outputs may
    // have been written even when this returns false, so the caller has to reset them.
    return best * 4 > static_cast<long>(w) * h;
}

}  // namespace

// One row of a turned image: `u` and `v` (0 to 1 across the image) at its first pixel's centre,
// stepped by `dudx` and `dvdx`. In texels, fixed point: the positions the row steps through are
// exact sums, so the pixels inside the image are found as one run (the blank before it, the
// run, the blank after) and sampled without bounds checks. `first` and `last` come back as the
// first and last pixels not fully clear (w and -1: none).
template <bool kTinted>
void DrawnCopies::LayRow(const SourceView& from, int sw, int sh, float u, float v, float dudx,
                         float dvdx, const TintTable* tint, std::uint32_t* row, int w, int& first,
                         int& last) {
    constexpr int kShift = 16;
    const double one = static_cast<double>(1 << kShift);
    const std::int64_t u0 = std::llround(static_cast<double>(u) * sw * one);
    const std::int64_t v0 = std::llround(static_cast<double>(v) * sh * one);
    const std::int64_t du = std::llround(static_cast<double>(dudx) * sw * one);
    const std::int64_t dv = std::llround(static_cast<double>(dvdx) * sh * one);
    const std::int64_t uEnd = static_cast<std::int64_t>(sw) << kShift;
    const std::int64_t vEnd = static_cast<std::int64_t>(sh) << kShift;
    auto inside = [&](int x) {
        const std::int64_t a = u0 + x * du, b = v0 + x * dv;
        return a >= 0 && a < uEnd && b >= 0 && b < vEnd;
    };
    // Where the run lies, estimated, then found exactly about the estimate: both coordinates
    // are linear in x, so the pixels inside are one run.
    double lo = 0, hi = w;
    auto within = [&](std::int64_t at, std::int64_t step, std::int64_t end) {
        if (step == 0) {
            if (at < 0 || at >= end) hi = lo - 1;
            return;
        }
        double a = static_cast<double>(-at) / static_cast<double>(step);
        double b = static_cast<double>(end - at) / static_cast<double>(step);
        if (step < 0) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    within(u0, du, uEnd);
    within(v0, dv, vEnd);
    int x0 = w, x1 = w;
    if (hi >= lo) {
        x0 = std::clamp(static_cast<int>(std::floor(lo)) - 1, 0, w);
        while (x0 < w && !inside(x0))
            ++x0;
        x1 = std::clamp(static_cast<int>(std::ceil(hi)) + 1, x0, w);
        while (x1 > x0 && !inside(x1 - 1))
            --x1;
    }
    std::fill(row, row + x0, 0u);
    const std::uint32_t* const src = from.pixels;
    const std::size_t pitch = static_cast<std::size_t>(from.pitch);
    std::int64_t a = u0 + x0 * du, b = v0 + x0 * dv;
    int f = w, l = -1;
    for (int x = x0; x < x1; ++x, a += du, b += dv) {
        const auto sx = static_cast<std::size_t>(a >> kShift);
        const auto sy = static_cast<std::size_t>(b >> kShift);
        std::uint32_t px = src[sy * pitch + sx];
        // Blending passes a clear pixel's colour over unseen: no tint for it (chosen, not
        // branched on: a ring's rim would mispredict).
        if constexpr (kTinted) {
            const std::uint32_t tinted = tint->alpha[px >> 24] | tint->red[(px >> 16) & 0xFF] |
                                         tint->green[(px >> 8) & 0xFF] | tint->blue[px & 0xFF];
            px = (px >> 24) != 0 ? tinted : 0;
        }
        row[x] = px;
        const bool shown = (px >> 24) != 0;
        f = shown && f == w ? x : f;
        l = shown ? x : l;
    }
    std::fill(row + x1, row + w, 0u);
    first = f;
    last = l;
}

// Mixes in every field that Key's equality compares; a field added to Key belongs here too, or
// keys differing only in it will collide.
std::size_t DrawnCopies::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.image);
    auto mix = [&h](std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.generation);
    // Width fills the high half and height the low half. The casts to 32 bits keep a negative
    // height from spreading its sign into the width's half.
    mix((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32) |
        static_cast<std::uint32_t>(k.height));
    // A corner is 0 to 3 and takes two bits, so the default turn (0, 1, 2) packs to 0 + 4 + 32 =
    // 36.
    mix(k.turn.topLeft | (k.turn.topRight << 2) | (k.turn.bottomLeft << 4));
    mix(k.rgba);
    return h;
}

// The textures are raw SDL handles that nothing else here frees, so the renderer must still exist
// at this point.
DrawnCopies::~DrawnCopies() {
    Clear();
}

void DrawnCopies::Clear() {
    for (auto& [key, c] : copies_)
        SDL_DestroyTexture(c.texture);
    if (band_ != nullptr) SDL_DestroyTexture(band_);
    band_ = nullptr;
    bandWidth_ = 0;
    copies_.clear();
    pixels_ = 0;
    for (auto& [name, list] : placed_) {
        for (Placement& p : list)
            if (p.laid.texture != nullptr) SDL_DestroyTexture(p.laid.texture);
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
            if (p.laid.texture != nullptr) SDL_DestroyTexture(p.laid.texture);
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
    // Turned images change from pose to pose, each laid out again into its last texture: those
    // are let go once not drawn for a few frames (a decoration between its poses is not drawn
    // while another moves, and would otherwise make its texture afresh at each pose).
    for (auto it = placed_.begin(); it != placed_.end();) {
        std::erase_if(it->second, [&](Placement& p) {
            if (frame_ - p.lastUsed <= kKeepPlacedFrames) return false;
            if (p.laid.texture != nullptr) SDL_DestroyTexture(p.laid.texture);
            return true;
        });
        it = it->second.empty() ? placed_.erase(it) : std::next(it);
    }
    placedThisFrame_.clear();
}

// On success the view must go to Close once the pixels have been read. Locking is the last
// condition tested, so falling through to ReadBack never leaves the source locked.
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
        // SDL gives the pitch in bytes, while SourceView::At counts in pixels.
        view.pitch = pitch / static_cast<int>(sizeof(Uint32));
        view.locked = source;
        return true;
    }
    if (!ReadBack(source, sw, sh, view.own)) return false;
    view.pixels = view.own.data();
    view.pitch = sw;
    return true;
}

// Works for both kinds of view: `locked` is null when the pixels were read back, and the reset
// then frees that buffer. The view's pixel pointer must not be used afterwards.
void DrawnCopies::Close(SourceView& view) {
    if (view.locked != nullptr) SDL_UnlockTexture(view.locked);
    view = SourceView{};
}

// Hands back a texture that is still locked, with `pitch` turned from bytes into pixels. The
// caller fills it and passes it to Keep, which does the unlocking.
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

const DrawnCopies::Laid* DrawnCopies::Placed(const Key& image, SDL_Texture* source, int sw, int sh,
                                             Vector2 corner, Vector2 across, Vector2 down,
                                             const PixelRect& area) {
    const int w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return nullptr;
    std::vector<Placement>& list = placed_[image.image];
    const bool banded = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > bandedFrom_;
    auto same = [&](const Placement& q) {
        const bool laid = banded ? q.laid.from.source != nullptr : q.laid.texture != nullptr;
        return laid && q.image == image && q.corner == corner && q.across == across &&
               q.down == down && q.area == area;
    };
    // The same placement is the same copy: drawn again within a frame (cut to several areas),
    // or standing still while something over it moves.
    for (Placement& q : list) {
        if (!same(q)) continue;
        q.lastUsed = frame_;
        return &q.laid;
    }
    // Else the next of this image's placements, in the order they are drawn, that this frame has
    // not drawn: a swaying image finds its last pose's texture there.
    std::size_t& next = placedThisFrame_[image.image];
    while (next < list.size() && list[next].lastUsed == frame_)
        ++next;
    const std::size_t index = next++;
    if (index >= list.size()) list.resize(index + 1);
    Placement& p = list[index];
    p.lastUsed = frame_;
    if (same(p)) return &p.laid;
    const float det = across.x * down.y - across.y * down.x;
    if (std::fabs(det) < 1e-6f) return nullptr;
    p.image = image;
    p.corner = corner;
    p.across = across;
    p.down = down;
    p.area = area;
    p.laid.from = {source, sw, sh, image.rgba, corner, across, down, area};
    if (banded) {
        if (p.laid.texture != nullptr) SDL_DestroyTexture(p.laid.texture);
        p.laid.texture = nullptr;
        p.laid.pieces.clear();
        p.width = p.height = 0;
        return &p.laid;
    }
    p.laid.from.source = nullptr;  // laid out whole, below
    SourceView from;
    if (!Open(source, sw, sh, from)) {
        p.image = Key{};
        return nullptr;
    }
    // A swaying image's box grows and shrinks by a few pixels from pose to pose: its texture is
    // kept while it fits, with room to grow, so a pose makes none.
    if (p.laid.texture == nullptr || p.width < w || p.height < h) {
        if (p.laid.texture != nullptr) SDL_DestroyTexture(p.laid.texture);
        const int tw = std::max(w + w / 16 + 2, p.width), th = std::max(h + h / 16 + 2, p.height);
        p.laid.texture = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, tw, th);
        if (p.laid.texture == nullptr) {
            Close(from);
            p.width = p.height = 0;
            p.image = Key{};
            return nullptr;
        }
        p.width = tw;
        p.height = th;
        SDL_SetTextureBlendMode(p.laid.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.laid.texture, SDL_ScaleModeNearest);
    }
    void* at = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(p.laid.texture, nullptr, &at, &pitch) != 0) {
        Close(from);
        p.image = Key{};
        return nullptr;
    }
    thread_local std::vector<Span> shows, solid;
    const Laid::From whole{source, sw, sh, image.rgba, corner, across, down, area};
    LayRows(from, whole, 0, h, static_cast<std::uint8_t*>(at), pitch, shows, solid);
    SDL_UnlockTexture(p.laid.texture);
    Close(from);
    Cut(shows, solid, p.laid.pieces);
    return &p.laid;
}

const DrawnCopies::TintTable& DrawnCopies::TintTableFor(std::uint32_t rgba) {
    struct Kept {
        std::uint32_t rgba = 0xFFFFFFFFu;  // untinted: never asked for
        TintTable table;
    };
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t next = 0;
    for (Kept& k : kept)
        if (k.rgba == rgba) return k.table;
    Kept& k = kept[next];
    next = (next + 1) % kept.size();
    for (std::uint32_t c = 0; c < 256; ++c) {
        const std::uint32_t one = Tint(c * 0x01010101u, rgba);
        k.table.alpha[c] = one & 0xFF000000u;
        k.table.red[c] = one & 0xFF0000u;
        k.table.green[c] = one & 0xFF00u;
        k.table.blue[c] = one & 0xFFu;
    }
    k.rgba = rgba;
    return k.table;
}

void DrawnCopies::LayRows(const SourceView& from, const Laid::From& at, int y0, int y1,
                          std::uint8_t* out, int pitch, std::vector<Span>& shows,
                          std::vector<Span>& solid) {
    const int w = at.area.x1 - at.area.x0;
    const Vector2 corner = at.corner, across = at.across, down = at.down;
    // Each pixel centre back into the image: u along `across`, v along `down`, both in [0, 1)
    // inside it; linear in x and y, so stepped along each row.
    const float det = across.x * down.y - across.y * down.x;
    const float dudx = down.y / det, dudy = -down.x / det;
    const float dvdx = -across.y / det, dvdy = across.x / det;
    laidOut_ += static_cast<std::size_t>(w) * static_cast<std::size_t>(y1 - y0);
    const bool tinted = at.rgba != 0xFFFFFFFFu;
    // The tint channel by channel, as Tint rounds it: four look-ups a pixel instead of four
    // multiplications and divisions. A pose lays out a dozen images in a few tints, so the last
    // tints' tables are kept rather than made again for each.
    const TintTable* table = tinted ? &TintTableFor(at.rgba) : nullptr;
    // Per row: the pixels that show (from the first to the last not fully clear) and the run of
    // full alpha through their middle, for the pieces.
    shows.assign(static_cast<std::size_t>(y1 - y0), Span{});
    solid.assign(static_cast<std::size_t>(y1 - y0), Span{});
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = reinterpret_cast<std::uint32_t*>(
            out + static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(pitch));
        const float qx = static_cast<float>(at.area.x0) + 0.5f - corner.x;
        const float qy = static_cast<float>(at.area.y0 + y) + 0.5f - corner.y;
        float u = qx * dudx + qy * dudy;
        float v = qx * dvdx + qy * dvdy;
        int first = w, last = -1;
        if (tinted) {
            LayRow<true>(from, at.width, at.height, u, v, dudx, dvdx, table, row, w, first, last);
        } else {
            LayRow<false>(from, at.width, at.height, u, v, dudx, dvdx, nullptr, row, w, first,
                          last);
        }
        Span& s = shows[static_cast<std::size_t>(y - y0)];
        if (last < first) continue;
        s = {first, last + 1};
        int l = (first + last) / 2, e = l;
        if ((row[l] >> 24) != 0xFF) continue;
        while (l > first && (row[l - 1] >> 24) == 0xFF)
            --l;
        while (e <= last && (row[e] >> 24) == 0xFF)
            ++e;
        solid[static_cast<std::size_t>(y - y0)] = {l, e};
    }
}

// Bands of rows, each cut to the columns its rows show; the run all of a band's rows hold at
// full alpha, when wide enough, is copied apart (blending passes such pixels unchanged, at
// several times the cost). Bands are tall enough that the blits stay few.
void DrawnCopies::Cut(const std::vector<Span>& shows, const std::vector<Span>& solid,
                      std::vector<Laid::Piece>& pieces) {
    constexpr int kBand = kBandRows, kSolidMinimum = 24;
    pieces.clear();
    const int h = static_cast<int>(shows.size());
    for (int top = 0; top < h; top += kBand) {
        const int bottom = std::min(top + kBand, h);
        int x0 = std::numeric_limits<int>::max(), x1 = -1;
        int s0 = 0, s1 = std::numeric_limits<int>::max();
        int y0 = -1, y1 = -1;  // the band's rows that show anything
        for (int y = top; y < bottom; ++y) {
            const Span& r = shows[static_cast<std::size_t>(y)];
            const Span& o = solid[static_cast<std::size_t>(y)];
            if (r.end > r.begin) {
                x0 = std::min(x0, r.begin);
                x1 = std::max(x1, r.end);
                if (y0 < 0) y0 = y;
                y1 = y + 1;
            }
            s0 = std::max(s0, o.begin);
            s1 = std::min(s1, o.end);
        }
        if (y0 < 0) continue;
        if (s1 - s0 < kSolidMinimum || y0 != top || y1 != bottom) {
            pieces.push_back({x0, y0, x1 - x0, y1 - y0, false});
            continue;
        }
        if (s0 > x0) pieces.push_back({x0, top, s0 - x0, bottom - top, false});
        pieces.push_back({s0, top, s1 - s0, bottom - top, true});
        if (x1 > s1) pieces.push_back({s1, top, x1 - s1, bottom - top, false});
    }
}

void DrawnCopies::Show(const Laid& laid, int x, int y) {
    if (laid.texture == nullptr) {
        if (laid.from.source != nullptr) ShowBanded(laid, x, y);
        return;
    }
    DrawPieces(laid.texture, laid.pieces, x, y);
}

void DrawnCopies::DrawPieces(SDL_Texture* texture, const std::vector<Laid::Piece>& pieces, int x,
                             int y) {
    bool anySolid = false;
    for (const Laid::Piece& piece : pieces) {
        if (piece.solid) {
            anySolid = true;
            continue;
        }
        const SDL_Rect from{piece.x, piece.y, piece.w, piece.h};
        const SDL_Rect to{x + piece.x, y + piece.y, piece.w, piece.h};
        SDL_RenderCopy(renderer_, texture, &from, &to);
    }
    if (!anySolid) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    for (const Laid::Piece& piece : pieces) {
        if (!piece.solid) continue;
        const SDL_Rect from{piece.x, piece.y, piece.w, piece.h};
        const SDL_Rect to{x + piece.x, y + piece.y, piece.w, piece.h};
        SDL_RenderCopy(renderer_, texture, &from, &to);
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

// Each band is laid out and cut as the whole placement would be there (bands start every
// kBandRows rows from its top), so it shows the same pixels.
void DrawnCopies::ShowBanded(const Laid& laid, int x, int y) {
    const Laid::From& at = laid.from;
    const int w = at.area.x1 - at.area.x0, h = at.area.y1 - at.area.y0;
    int r0 = 0, r1 = h;
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer_, &clip);
        r0 = std::clamp(clip.y - y, 0, h) / kBandRows * kBandRows;
        r1 = std::clamp(clip.y + clip.h - y, 0, h);
        if (clip.x >= x + w || clip.x + clip.w <= x) return;
    }
    if (r1 <= r0) return;
    if (band_ == nullptr || bandWidth_ < w) {
        if (band_ != nullptr) SDL_DestroyTexture(band_);
        bandWidth_ = std::max(w, bandWidth_);
        band_ = SDL_CreateTexture(renderer_, kFormat, SDL_TEXTUREACCESS_STREAMING, bandWidth_,
                                  kBandRows);
        if (band_ == nullptr) {
            bandWidth_ = 0;
            return;
        }
        SDL_SetTextureBlendMode(band_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(band_, SDL_ScaleModeNearest);
    }
    SourceView from;
    if (!Open(at.source, at.width, at.height, from)) return;
    thread_local std::vector<Span> shows, solid;
    for (int top = r0; top < r1; top += kBandRows) {
        const int bottom = std::min(top + kBandRows, h);
        void* pixels = nullptr;
        int pitch = 0;
        // Locking it again waits for the last band's blits to be done.
        if (SDL_LockTexture(band_, nullptr, &pixels, &pitch) != 0) break;
        LayRows(from, at, top, bottom, static_cast<std::uint8_t*>(pixels), pitch, shows, solid);
        SDL_UnlockTexture(band_);
        Cut(shows, solid, bandPieces_);
        DrawPieces(band_, bandPieces_, x, y + top);
    }
    Close(from);
}

// Drops the least recently used copies until `pixels` more would fit, or none are left. With a
// budget of 1048576, 1000000 held and 100000 wanted, at least 51424 must go. Even a copy used in
// this frame can be dropped, so a result of Get or Tinted should be drawn before another copy is
// asked for.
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

// `t` must still be locked, because OpaqueInside reads `pixels` before the unlock below. Both
// callers come here only after `key` was not found, so no earlier texture is overwritten in the
// map.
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
    // A fully opaque copy needs no inner rectangle, as all of it is drawn unblended. The zeroes
    // clear whatever a failed search left behind.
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
    // With blending off and neutral modulation the target receives the source's own colour and
    // alpha, not a mix with what the target held. The caller's settings were saved above.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    into.resize(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    // A failed step skips the ones after it, yet the restoring below runs in every case, so the
    // renderer and the source end up as they were found.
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

// A hit only refreshes the copy's age. A miss samples `source` once for each pixel of the
// on-screen size and tests for full alpha along the way.
const DrawnCopies::Copy* DrawnCopies::Get(const Key& key, SDL_Texture* source, int sw, int sh) {
    if (auto it = copies_.find(key); it != copies_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    if (key.width <= 0 || key.height <= 0 || sw <= 0 || sh <= 0) return nullptr;
    // Without this check, MakeRoom would throw out every copy and the new one would still not fit.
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
    // The three corners fix a linear map from screen to image. For a clockwise quarter turn (2, 0,
    // 3) they are (0, 1), (0, 0) and (1, 1), which gives u = fy and v = 1 - fx: going right on the
    // screen climbs the image.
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
            // Drawing 200 image pixels 210 wide, x = 0 gives 0.48 and takes pixel 0, while x = 209
            // gives 199.52 and takes pixel 199. The clamp catches rounding at the edges.
            const int sx = std::clamp(static_cast<int>(u * static_cast<float>(sw)), 0, sw - 1);
            const int sy = std::clamp(static_cast<int>(v * static_cast<float>(sh)), 0, sh - 1);
            std::uint32_t p = from.At(sx, sy);
            if (key.rgba != 0xFFFFFFFFu) p = Tint(p, key.rgba);
            // Tested after tinting, so a see-through tint makes even an opaque image count as
            // blended.
            opaque = opaque && (p >> 24) == 0xFF;
            row[x] = p;
        }
    }
    Close(from);
    return Keep(key, t, out, pitch, opaque);
}

// Builds the pixels from the atlas's coverage bytes, so no source texture is opened. The key's
// size must equal the atlas's, since nothing is scaled here.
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
    // One coverage byte per pixel is required, which keeps the row reads below within the array.
    if (atlas.alpha.size() != n || n > budget_) return nullptr;
    MakeRoom(n);
    std::uint32_t* out = nullptr;
    int pitch = 0;
    SDL_Texture* t = Begin(atlas.width, atlas.height, out, pitch);
    if (t == nullptr) return nullptr;
    const std::uint32_t white = 0xFFFFFFu;
    // Each pixel is white with the coverage as its alpha, then tinted: coverage 128 under an
    // opaque red tint 0xFF0000FF becomes 0x80FF0000.
    for (int y = 0; y < atlas.height; ++y) {
        const std::uint8_t* from = atlas.alpha.data() + static_cast<std::size_t>(y) *
                                                            static_cast<std::size_t>(atlas.width);
        std::uint32_t* row = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < atlas.width; ++x)
            row[x] = Tint((static_cast<std::uint32_t>(from[x]) << 24) | white, key.rgba);
    }
    // Passed as not opaque without checking, so the atlas is blended when drawn.
    Copy* c = Keep(key, t, out, pitch, false);
    return c != nullptr ? c->texture : nullptr;
}

}  // namespace engine
