// Drawing a draw list through SDL's renderer, with image loading; what stands still is kept by
// KeptPicture.
#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, position) == offsetof(SDL_Vertex, position));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, uv) == offsetof(SDL_Vertex, tex_coord));

constexpr Uint32 kImageFormat = SDL_PIXELFORMAT_ARGB8888;

std::string ImageEntry(const std::string& name) {
    return "sprites/" + name + ".png";
}

int Edge(float pixels) {
    return std::max(1, static_cast<int>(std::ceil(pixels)));
}

std::uint64_t MixKey(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

SDL_Surface* Placeholder() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, kImageFormat);
    if (s != nullptr) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 255, 255));
    return s;
}

// One quad over at least a quarter of the output.
bool CoversMuch(const DrawCommand& c, int width, int height) {
    if (c.texture.empty() || c.vertexCount != 4 || width <= 0 || height <= 0) return false;
    const float w = std::min(c.maxX, static_cast<float>(width)) - std::max(c.minX, 0.f);
    const float h = std::min(c.maxY, static_cast<float>(height)) - std::max(c.minY, 0.f);
    return w > 0 && h > 0 && w * h * 4 >= static_cast<float>(width) * static_cast<float>(height);
}

// Cuts `dst` (and the matching part of `src`, when given) to the output. False when nothing of
// it shows.
bool ClipToOutput(SDL_FRect& dst, SDL_FRect* src, int width, int height) {
    const float x0 = std::max(dst.x, 0.f), y0 = std::max(dst.y, 0.f);
    const float x1 = std::min(dst.x + dst.w, static_cast<float>(width));
    const float y1 = std::min(dst.y + dst.h, static_cast<float>(height));
    if (x1 <= x0 || y1 <= y0) return false;
    if (src != nullptr) {
        const float kx = src->w / dst.w, ky = src->h / dst.h;
        *src = {src->x + (x0 - dst.x) * kx, src->y + (y0 - dst.y) * ky, (x1 - x0) * kx,
                (y1 - y0) * ky};
    }
    dst = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

std::uint32_t RgbaOf(const DrawVertex& v) {
    return (static_cast<std::uint32_t>(v.r) << 24) | (static_cast<std::uint32_t>(v.g) << 16) |
           (static_cast<std::uint32_t>(v.b) << 8) | v.a;
}

// Uploads white pixels at the image's coverage, a band of rows at a time (a small scratch
// buffer rather than a whole second copy of the image).
void UpdateFromCoverage(SDL_Texture* texture, const GeneratedImage& image) {
    constexpr int kBand = 32;
    thread_local std::vector<std::uint32_t> band;
    band.resize(static_cast<std::size_t>(image.width) * kBand);
    for (int top = 0; top < image.height; top += kBand) {
        const int rows = std::min(kBand, image.height - top);
        const std::uint8_t* from = image.alpha.data() + static_cast<std::size_t>(top) *
                                                            static_cast<std::size_t>(image.width);
        const std::size_t n =
            static_cast<std::size_t>(rows) * static_cast<std::size_t>(image.width);
        for (std::size_t i = 0; i < n; ++i)
            band[i] = (static_cast<std::uint32_t>(from[i]) << 24) | 0xFFFFFFu;
        const SDL_Rect rect{0, top, image.width, rows};
        SDL_UpdateTexture(texture, &rect, band.data(),
                          image.width * static_cast<int>(sizeof(std::uint32_t)));
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const AssetSource& assets)
    : renderer_(renderer), assets_(&assets) {
    Adopt(renderer);
}

void SdlRenderer::Adopt(SDL_Renderer* renderer) {
    renderer_ = renderer;
    software_ = targets_ = false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    }
    // A GPU draws a scaled, tinted or turned image as fast as any other.
    copies_.reset();
    if (software_ && targets_) copies_ = std::make_unique<DrawnCopies>(renderer_);
    // The software renderer keeps its output between frames, so the picture can live there. A
    // GPU keeps none: it draws the whole list sooner than it switches targets, and in a browser
    // the switch waits for the GPU process to finish all it was sent (SDL checks the
    // framebuffer's status, a round trip): 40-110 ms a dragged frame on a software GPU.
    picture_ = std::make_unique<KeptPicture>(renderer_, software_, targets_ && software_);
    picture_->SetEnabled(cacheEnabled_);
    picture_->SetMinimum(cacheMinimum_);
    picture_->SetInOutput(pictureInOutput_);
}

void SdlRenderer::ResetDevice(SDL_Renderer* replacement) {
    DropCache();
    copies_.reset();
    for (auto& [name, t] : textures_) {
        if (!IsGeneratedImageName(name) && !t.placeholder && t.texture != nullptr)
            reloadEdges_[name] = std::max(t.width, t.height);
        if (t.texture != nullptr) SDL_DestroyTexture(t.texture);
    }
    textures_.clear();
    // A fresh picture: nothing drawn before is on the output or in a picture any more.
    Adopt(replacement != nullptr ? replacement : renderer_);
}

void SdlRenderer::ReleaseMemory() {
    DropCache();
    if (copies_) copies_->Clear();
    for (auto it = textures_.begin(); it != textures_.end();) {
        const Texture& t = it->second;
        if (t.texture == nullptr || IsGeneratedImageName(it->first) || Pending(it->first) ||
            t.lastListed == draws_) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(t.texture);
        it = textures_.erase(it);
    }
}

SdlRenderer::~SdlRenderer() {
    DropCache();
    copies_.reset();
    for (auto& [name, t] : textures_)
        SDL_DestroyTexture(t.texture);
}

std::string SdlRenderer::name() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
    return info.name;
}

bool SdlRenderer::LoadedSize(const std::string& name, int& width, int& height) const {
    auto it = textures_.find(name);
    if (it == textures_.end() || it->second.texture == nullptr) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

void SdlRenderer::DropCache() {
    if (picture_) picture_->Drop();
}

void SdlRenderer::SetPrefixCacheEnabled(bool enabled) {
    cacheEnabled_ = enabled;
    picture_->SetEnabled(enabled);
}

void SdlRenderer::SetPrefixCacheMinimum(std::size_t commands) {
    cacheMinimum_ = commands;
    picture_->SetMinimum(commands);
}

void SdlRenderer::SetPictureInOutput(bool inOutput) {
    pictureInOutput_ = inOutput;
    picture_->SetInOutput(inOutput);
}

void SdlRenderer::MakeTexture(const std::string& name, DecodedImage image, Texture& into) {
    const std::string path = assets_->Describe(ImageEntry(name));
    SDL_Surface* s = image.surface;
    into.placeholder = s == nullptr;
    into.opaque = s == nullptr || image.opaque;  // the placeholder is solid
    if (s == nullptr) {
        if (warned_.insert(name).second) {
            PlatformLog(LogSeverity::Warning, "sprite image \"" + path + "\" cannot be loaded (" +
                                                  image.error + "); drawing a magenta placeholder");
        }
        s = Placeholder();
        if (s == nullptr) return;
    } else {
        into.sourceWidth = image.sourceWidth;
        into.sourceHeight = image.sourceHeight;
    }
    into.width = s->w;
    into.height = s->h;
    if (into.texture != nullptr) SDL_DestroyTexture(into.texture);
    into.texture = nullptr;
    if (auto p = prepared_.find(name); p != prepared_.end()) {
        SDL_UnlockTexture(p->second.texture);
        // Decoded into it: nothing to copy. (Else it was not what came out: made as usual.)
        if (s->pixels == p->second.pixels) {
            into.texture = p->second.texture;
        } else {
            SDL_DestroyTexture(p->second.texture);
        }
        prepared_.erase(p);
    }
    // Decoded in the texture's own format: the pixels go in as they are. Where copies are made
    // of it, a streaming texture: the software renderer locks it onto its own pixels, so they
    // need not be read back into a second buffer.
    if (into.texture == nullptr && s->format->format == kImageFormat) {
        into.texture = SDL_CreateTexture(
            renderer_, kImageFormat,
            copies_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, s->w, s->h);
        if (into.texture != nullptr &&
            SDL_UpdateTexture(into.texture, nullptr, s->pixels, s->pitch) != 0) {
            SDL_DestroyTexture(into.texture);
            into.texture = nullptr;
        }
    }
    if (into.texture == nullptr) into.texture = SDL_CreateTextureFromSurface(renderer_, s);
    into.generation = ++generations_;
    into.lastListed = draws_;
    SDL_FreeSurface(s);
    if (into.texture == nullptr) {
        PlatformLog(LogSeverity::Warning,
                    "sprite image \"" + path + "\" cannot be made a texture: " + SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(into.texture, SDL_BLENDMODE_BLEND);
    // The software renderer blits fastest unfiltered; images are loaded near their drawn size.
    // (The backdrop, shipped at half size, looks the same so: smoothing it there would cost 3 ms
    // a frame wherever it is drawn again, as on the scrolled level select.)
    SDL_SetTextureScaleMode(into.texture, software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

bool SdlRenderer::NeedsLoading(const std::string& name, float pixels) const {
    auto it = textures_.find(name);
    if (it == textures_.end()) return true;
    const Texture& t = it->second;
    const int loaded = std::max(t.width, t.height);
    return !t.placeholder && std::max(t.sourceWidth, t.sourceHeight) > loaded &&
           pixels > static_cast<float>(loaded) * 1.1f;
}

SdlRenderer::Texture* SdlRenderer::TextureFor(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end() || (it->second.texture == nullptr && !it->second.deferred))
        return nullptr;
    return &it->second;
}

void SdlRenderer::PlanImages(const DrawList& list, ImageBatch& batch) {
    // Large ones wait for the renderer, to be decoded straight into their textures.
    batch.HoldLarge(kHoldPixels);
    for (const DrawCommand& c : list.commands) {
        if (!c.texture.empty() && !IsGeneratedImageName(c.texture))
            batch.Add(c.texture, ImageEntry(c.texture), Edge(c.texturePixels));
    }
}

void SdlRenderer::AdoptImages(ImageBatch& batch) {
    for (const std::string& name : batch.names()) {
        if (!NeedsLoading(name, static_cast<float>(batch.LongestEdge(name)))) continue;
        MakeTexture(name, batch.Take(name), textures_[name]);
    }
    for (auto& [name, p] : prepared_) {
        SDL_UnlockTexture(p.texture);
        SDL_DestroyTexture(p.texture);
    }
    prepared_.clear();
}

bool SdlRenderer::PrepareTexture(const std::string& name, int edge, PixelTarget& target) {
    int w = 0, h = 0;
    if (!copies_ || !NeedsLoading(name, static_cast<float>(edge)) ||
        !DecodedSize(*assets_, ImageEntry(name), edge, w, h))
        return false;
    // An image loaded again larger: the old texture goes first, so the two are never held at
    // once (nothing draws before the new one is made).
    if (auto it = textures_.find(name); it != textures_.end() && it->second.texture != nullptr) {
        copies_->Forget(name);
        SDL_DestroyTexture(it->second.texture);
        it->second.texture = nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, kImageFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* pixels = nullptr;
    int pitch = 0;
    if (t == nullptr) return false;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return false;
    }
    prepared_[name] = {t, pixels};
    target = {pixels, pitch, w, h};
    return true;
}

void SdlRenderer::PrepareTextures(ImageBatch& batch) {
    for (const std::string& name : batch.names()) {
        PixelTarget target;
        if (PrepareTexture(name, batch.LongestEdge(name), target)) batch.SetTarget(name, target);
    }
}

void SdlRenderer::DropPrepared(const std::string& name) {
    auto p = prepared_.find(name);
    if (p == prepared_.end()) return;
    SDL_UnlockTexture(p->second.texture);
    SDL_DestroyTexture(p->second.texture);
    prepared_.erase(p);
}

void SdlRenderer::AdoptAsDecoded(std::unique_ptr<ImageBatch> batch) {
    decoding_ = std::move(batch);
    pending_.clear();
    if (!decoding_) return;
    for (const std::string& name : decoding_->names())
        pending_.insert(name);
    AdoptDecoded();
}

bool SdlRenderer::AdoptDecoded() {
    if (!decoding_) return false;
    // A large image held for its texture is decoded only once the first frame is drawn: it
    // would not join that frame anyway, and decoding beside it slows the frame down.
    for (const std::string& name : pending_) {
        if (draws_ == 0 || !decoding_->Held(name)) continue;
        PixelTarget target;
        const bool into = PrepareTexture(name, decoding_->LongestEdge(name), target);
        if (!decoding_->Release(name, into ? &target : nullptr)) DropPrepared(name);
    }
    bool made = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Before the first frame only small images: a large one (a backdrop) costs a texture
        // and a full-screen draw, and joins from the second frame, as when it decodes late.
        if (!decoding_->Ready(*it) || (draws_ == 0 && decoding_->LongestEdge(*it) >= kLateEdge)) {
            ++it;
            continue;
        }
        if (NeedsLoading(*it, static_cast<float>(decoding_->LongestEdge(*it)))) {
            MakeTexture(*it, decoding_->Take(*it), textures_[*it]);
            made = true;
        }
        it = pending_.erase(it);
    }
    if (pending_.empty()) decoding_.reset();
    // Frames drawn without these images are no picture to build on.
    if (made) picture_->Invalidate();
    return made;
}

bool SdlRenderer::Pending(const std::string& name) const {
    return !pending_.empty() && pending_.contains(name);
}

void SdlRenderer::LoadMissing(const DrawList& list) {
    ImageBatch batch(*assets_, imageCache_);
    bool unlisted = false;  // a large image that no list has drawn for a while
    for (auto& [name, t] : textures_) {
        unlisted =
            unlisted ||
            (t.texture != nullptr && !t.placeholder && draws_ - t.lastListed > kForgetDraws &&
             static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) >=
                 kForgetPixels &&
             !IsGeneratedImageName(name));
    }
    for (const DrawCommand& c : list.commands) {
        if (c.texture.empty() || IsGeneratedImageName(c.texture) || Pending(c.texture)) continue;
        if (auto it = textures_.find(c.texture); it != textures_.end())
            it->second.lastListed = draws_;
        if (!NeedsLoading(c.texture, c.texturePixels)) continue;
        int edge = Edge(c.texturePixels);
        if (auto was = reloadEdges_.find(c.texture); was != reloadEdges_.end()) {
            edge = std::max(edge, was->second);
            reloadEdges_.erase(was);
        }
        batch.Add(c.texture, ImageEntry(c.texture), edge);
    }
    if (batch.names().empty()) {
        if (unlisted) ForgetUnlisted(draws_ - kForgetDraws);
        return;
    }
    // New images, most often for a screen that has just replaced another: what that one drew
    // and this list does not goes first, so the two screens' images are not held at once.
    ForgetUnlisted(draws_);
    // The software renderer's streaming textures are plain pixels: decoded straight into them,
    // an image is never held a second time in a surface of its own.
    if (copies_) PrepareTextures(batch);
    batch.Start();
    AdoptImages(batch);
    // An image loaded again at a larger size would draw the picture's commands differently.
    picture_->Invalidate();
}

void SdlRenderer::ForgetUnlisted(std::int64_t since) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        const Texture& t = it->second;
        if (t.texture == nullptr || IsGeneratedImageName(it->first) || Pending(it->first) ||
            t.lastListed >= since) {
            ++it;
            continue;
        }
        if (copies_) copies_->Forget(it->first);
        if (t.placeholder ||
            static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) <
                kForgetPixels) {
            ++it;  // small: kept, as loading it again would cost more than it holds
            continue;
        }
        SDL_DestroyTexture(t.texture);
        it = textures_.erase(it);
    }
}

void SdlRenderer::UploadGenerated(const DrawList& list) {
    for (const auto& [name, image] : list.generated) {
        if (!image || image->width <= 0 || image->height <= 0 ||
            image->alpha.size() !=
                static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height))
            continue;
        Texture& t = textures_[name];
        if ((t.texture != nullptr || t.deferred) && t.version == image->version) continue;
        if (t.texture != nullptr && (t.width != image->width || t.height != image->height)) {
            SDL_DestroyTexture(t.texture);
            t.texture = nullptr;
        }
        t.generation = ++generations_;
        t.width = t.sourceWidth = image->width;
        t.height = t.sourceHeight = image->height;
        t.opaque = false;
        t.placeholder = false;
        t.version = image->version;
        // Labels in colour are drawn from tinted copies: an atlas drawn only so needs no
        // texture of its own (one that was drawn as it is keeps its texture, updated).
        t.deferred = true;
        if (t.texture != nullptr || !copies_) MakeGenerated(list, name, t);
    }
}

bool SdlRenderer::MakeGenerated(const DrawList& list, const std::string& name, Texture& t) {
    const GeneratedImage* image = list.FindGenerated(name);
    if (image == nullptr || image->width != t.width || image->height != t.height) return false;
    if (t.texture == nullptr) {
        t.texture = SDL_CreateTexture(renderer_, kImageFormat, SDL_TEXTUREACCESS_STATIC,
                                      image->width, image->height);
        if (t.texture == nullptr) {
            t.deferred = false;
            if (warned_.insert(name).second)
                PlatformLog(
                    LogSeverity::Warning,
                    "generated image \"" + name + "\" cannot be made a texture: " + SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        // Drawn pixel for pixel (glyphs are rasterised at the size they show).
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeNearest);
    }
    UpdateFromCoverage(t.texture, *image);
    t.deferred = false;
    return true;
}

// The UI is made of upright rectangles of one colour each (panels, buttons, glyphs): drawn as
// copies and fills they take SDL's blitters, several times faster in the software renderer
// than its triangle rasteriser. False (nothing drawn) when any quad of `c` is not such a one.
bool SdlRenderer::DrawAsRectangles(const DrawList& list, const DrawCommand& c, Texture* tex) {
    if (c.indexCount == 0 || c.indexCount % 6 != 0 || c.vertexCount != c.indexCount / 6 * 4)
        return false;
    const DrawVertex* v = list.vertices.data() + c.firstVertex;
    const std::int32_t* idx = list.indices.data() + c.firstIndex;
    struct Piece {
        SDL_FRect dst;
        SDL_Rect src;
    };
    thread_local std::vector<Piece> pieces;
    pieces.clear();
    auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
    for (std::uint32_t q = 0; q < c.vertexCount / 4; ++q) {
        const std::int32_t a = static_cast<std::int32_t>(q * 4);
        const std::int32_t* k = idx + q * 6;
        // As the UI writes a quad: corners clockwise from the top-left, two triangles.
        if (k[0] != a || k[1] != a + 1 || k[2] != a + 2 || k[3] != a || k[4] != a + 2 ||
            k[5] != a + 3)
            return false;
        const DrawVertex &tl = v[a], &tr = v[a + 1], &br = v[a + 2], &bl = v[a + 3];
        if (tl.position.y != tr.position.y || bl.position.y != br.position.y ||
            tl.position.x != bl.position.x || tr.position.x != br.position.x)
            return false;
        for (const DrawVertex* o : {&tr, &br, &bl}) {
            if (o->r != tl.r || o->g != tl.g || o->b != tl.b || o->a != tl.a) return false;
        }
        if (tl.r != v[0].r || tl.g != v[0].g || tl.b != v[0].b || tl.a != v[0].a) return false;
        Piece p{{tl.position.x, tl.position.y, br.position.x - tl.position.x,
                 br.position.y - tl.position.y},
                {}};
        if (p.dst.w <= 0 || p.dst.h <= 0) return false;
        SDL_FRect src{};
        if (tex != nullptr) {
            if (tl.uv.y != tr.uv.y || bl.uv.y != br.uv.y || tl.uv.x != bl.uv.x ||
                tr.uv.x != br.uv.x)
                return false;
            const float x0 = tl.uv.x * static_cast<float>(tex->width);
            const float y0 = tl.uv.y * static_cast<float>(tex->height);
            const float x1 = br.uv.x * static_cast<float>(tex->width);
            const float y1 = br.uv.y * static_cast<float>(tex->height);
            if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1) || x1 <= x0 || y1 <= y0)
                return false;
            src = {x0, y0, x1 - x0, y1 - y0};
        }
        if (!ClipToOutput(p.dst, tex != nullptr ? &src : nullptr, outputWidth_, outputHeight_))
            continue;
        if (tex != nullptr) {
            p.src = {static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                     std::max(1, static_cast<int>(std::lround(src.x + src.w)) -
                                     static_cast<int>(std::lround(src.x))),
                     std::max(1, static_cast<int>(std::lround(src.y + src.h)) -
                                     static_cast<int>(std::lround(src.y)))};
        }
        pieces.push_back(p);
    }
    const DrawVertex& first = v[0];
    // Tinted glyphs: the software renderer tints pixel by pixel on its slow path, so a label's
    // colour is laid over its atlas once and the glyphs are copied from that.
    const GeneratedImage* atlas = nullptr;
    if (copies_ && tex != nullptr && IsGeneratedImageName(c.texture) &&
        (first.r & first.g & first.b & first.a) != 255)
        atlas = list.FindGenerated(c.texture);
    if (atlas != nullptr) {
        const DrawnCopies::Key key{c.texture, tex->generation, tex->width, tex->height,
                                   {},        RgbaOf(first)};
        if (SDL_Texture* tinted = copies_->Tinted(key, *atlas)) {
            for (const Piece& p : pieces)
                BlitScaled(tinted, p.src, p.dst, c);
            ++stats_.geometryCalls;
            ++stats_.copies;
            return true;
        }
    }
    if (tex != nullptr && tex->texture == nullptr && !MakeGenerated(list, c.texture, *tex))
        return false;
    if (tex != nullptr) {
        SDL_SetTextureBlendMode(
            tex->texture, tex->opaque && first.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex->texture, first.r, first.g, first.b);
        SDL_SetTextureAlphaMod(tex->texture, first.a);
        for (const Piece& p : pieces)
            BlitScaled(tex->texture, p.src, p.dst, c);
        SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_,
                                   first.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, first.r, first.g, first.b, first.a);
        for (const Piece& p : pieces)
            Fill(p.dst);
    }
    ++stats_.geometryCalls;
    return true;
}

// One image in one upright rectangle, maybe turned by quarters, in one colour: blitted pixel for
// pixel from a copy made at that size, turn and tint (or from the image itself when it is drawn
// as it is). False (nothing drawn) for anything else. The rectangle's edges are cut to whole
// pixels as SDL's rasteriser cuts a triangle's corners.
bool SdlRenderer::DrawAsCopy(const DrawList& list, const DrawCommand& c, const Texture& tex) {
    if (!copies_ || c.vertexCount != 4 || c.indexCount != 6 || IsGeneratedImageName(c.texture))
        return false;
    const DrawVertex* v = list.vertices.data() + c.firstVertex;
    const std::int32_t* k = list.indices.data() + c.firstIndex;
    if (k[0] != 0 || k[1] != 1 || k[2] != 2 || k[3] != 0 || k[4] != 2 || k[5] != 3) return false;
    auto side = [](float f, float low, float high, int& out) {
        constexpr float kNear = 1e-3f;
        if (std::fabs(f - low) < kNear) {
            out = 0;
        } else if (std::fabs(f - high) < kNear) {
            out = 1;
        } else {
            return false;
        }
        return true;
    };
    int imageCorner[4] = {-1, -1, -1, -1};  // by screen corner (x + 2 y)
    int screenCorner[4] = {};               // by vertex
    for (int n = 0; n < 4; ++n) {
        const DrawVertex& p = v[n];
        if (p.r != v[0].r || p.g != v[0].g || p.b != v[0].b || p.a != v[0].a) return false;
        int sx = 0, sy = 0, u = 0, w = 0;
        if (!side(p.position.x, c.minX, c.maxX, sx) || !side(p.position.y, c.minY, c.maxY, sy) ||
            !side(p.uv.x, 0, 1, u) || !side(p.uv.y, 0, 1, w))
            return false;
        const int at = sx + 2 * sy;
        if (imageCorner[at] >= 0) return false;
        imageCorner[at] = u + 2 * w;
        screenCorner[n] = at;
    }
    // Going round, not crossed: the first and third corners are opposite; and the image's
    // corners keep their neighbours (a turn or a mirror, not a twist).
    const int across = imageCorner[0] ^ imageCorner[3];
    const int alongX = imageCorner[0] ^ imageCorner[1], alongY = imageCorner[0] ^ imageCorner[2];
    if ((screenCorner[0] ^ screenCorner[2]) != 3 || across != 3 || (alongX | alongY) != 3 ||
        alongX == alongY)
        return false;
    const int x0 = static_cast<int>(c.minX), y0 = static_cast<int>(c.minY);
    const int x1 = static_cast<int>(c.maxX), y1 = static_cast<int>(c.maxY);
    const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    if (dst.w <= 0 || dst.h <= 0) return false;
    const DrawnCopies::Turn turn{static_cast<std::uint8_t>(imageCorner[0]),
                                 static_cast<std::uint8_t>(imageCorner[1]),
                                 static_cast<std::uint8_t>(imageCorner[2])};
    const std::uint32_t rgba = RgbaOf(v[0]);
    if (turn == DrawnCopies::Turn{} && rgba == 0xFFFFFFFFu && dst.w == tex.width &&
        dst.h == tex.height) {
        SDL_SetTextureBlendMode(tex.texture, tex.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        Blit(tex.texture, nullptr, dst);
        ++stats_.geometryCalls;
        return true;
    }
    // A copy as large as a backdrop costs more memory than the blit saves.
    if (static_cast<std::size_t>(dst.w) * static_cast<std::size_t>(dst.h) * 4 >
        static_cast<std::size_t>(outputWidth_) * static_cast<std::size_t>(outputHeight_))
        return false;
    const DrawnCopies::Copy* copy = copies_->Get(
        {c.texture, tex.generation, dst.w, dst.h, turn, rgba}, tex.texture, tex.width, tex.height);
    if (copy == nullptr) return false;
    // Making it drew into a target of its own, which leaves clipping off.
    UseClip(c);
    if (copy->innerWidth <= 0) {
        Blit(copy->texture, nullptr, dst);
    } else {
        // The rim blended, the solid inside copied.
        const int ix = copy->innerX, iy = copy->innerY, iw = copy->innerWidth,
                  ih = copy->innerHeight;
        const SDL_Rect rim[4] = {{0, 0, dst.w, iy},
                                 {0, iy + ih, dst.w, dst.h - iy - ih},
                                 {0, iy, ix, ih},
                                 {ix + iw, iy, dst.w - ix - iw, ih}};
        for (const SDL_Rect& r : rim) {
            if (r.w <= 0 || r.h <= 0) continue;
            const SDL_Rect to{dst.x + r.x, dst.y + r.y, r.w, r.h};
            Blit(copy->texture, &r, to);
        }
        const SDL_Rect inner{ix, iy, iw, ih};
        const SDL_Rect to{dst.x + ix, dst.y + iy, iw, ih};
        SDL_SetTextureBlendMode(copy->texture, SDL_BLENDMODE_NONE);
        Blit(copy->texture, &inner, to);
        SDL_SetTextureBlendMode(copy->texture, SDL_BLENDMODE_BLEND);
    }
    ++stats_.geometryCalls;
    ++stats_.copies;
    return true;
}

bool SdlRenderer::CoversOutput(const DrawList& list, const DrawCommand& c) {
    if (c.texture.empty() || c.clipped || Pending(c.texture) || c.vertexCount != 4 ||
        c.indexCount != 6 || c.minX > 0 || c.minY > 0 ||
        c.maxX < static_cast<float>(outputWidth_) || c.maxY < static_cast<float>(outputHeight_))
        return false;
    const Texture* t = TextureFor(c.texture);
    if (t == nullptr || !t->opaque) return false;
    const DrawVertex* v = list.vertices.data() + c.firstVertex;
    for (std::uint32_t k = 0; k < 4; ++k) {
        // Upright: every corner on the bounds' corners, so the quad fills them.
        const bool onX = v[k].position.x == c.minX || v[k].position.x == c.maxX;
        const bool onY = v[k].position.y == c.minY || v[k].position.y == c.maxY;
        if (!onX || !onY || v[k].a != 255) return false;
    }
    const std::int32_t* idx = list.indices.data() + c.firstIndex;
    return idx[0] == 0 && idx[1] == 1 && idx[2] == 2 && idx[3] == 0 && idx[4] == 2 && idx[5] == 3 &&
           v[0].position.x != v[2].position.x && v[0].position.y != v[2].position.y;
}

// One image on a parallelogram (turned by any angle) in one colour: blitted from a copy laid out
// just so, made again whenever it moves; the software renderer's triangles cost several times
// more. False (nothing drawn) for anything else.
bool SdlRenderer::DrawTurned(const DrawList& list, const DrawCommand& c, const Texture& tex) {
    if (!copies_ || c.vertexCount != 4 || c.indexCount != 6 || IsGeneratedImageName(c.texture))
        return false;
    const DrawVertex* v = list.vertices.data() + c.firstVertex;
    const std::int32_t* k = list.indices.data() + c.firstIndex;
    if (k[0] != 0 || k[1] != 1 || k[2] != 2 || k[3] != 0 || k[4] != 2 || k[5] != 3) return false;
    static constexpr Vector2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int n = 0; n < 4; ++n) {
        const DrawVertex& p = v[n];
        if (p.r != v[0].r || p.g != v[0].g || p.b != v[0].b || p.a != v[0].a ||
            p.uv.x != kUv[n].x || p.uv.y != kUv[n].y)
            return false;
    }
    const Vector2 corner = v[0].position;
    const Vector2 across = v[1].position - corner, down = v[3].position - corner;
    const Vector2 far = v[2].position - (corner + across + down);
    if (std::fabs(far.x) > 0.05f || std::fabs(far.y) > 0.05f) return false;
    PixelRect area{std::max(static_cast<int>(std::floor(c.minX)), 0),
                   std::max(static_cast<int>(std::floor(c.minY)), 0),
                   std::min(static_cast<int>(std::ceil(c.maxX)), outputWidth_),
                   std::min(static_cast<int>(std::ceil(c.maxY)), outputHeight_)};
    if (c.clipped) {
        area.x0 = std::max(area.x0, c.clip.x0);
        area.y0 = std::max(area.y0, c.clip.y0);
        area.x1 = std::min(area.x1, c.clip.x1);
        area.y1 = std::min(area.y1, c.clip.y1);
    }
    const int w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (w <= 0 || h <= 0) return true;  // nothing of it shows
    if (static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >
        static_cast<std::size_t>(outputWidth_) * static_cast<std::size_t>(outputHeight_))
        return false;
    if (fitting_) return true;  // pixel for pixel, cut exactly: nothing to lay out for a fit
    const DrawnCopies::Laid* copy =
        copies_->Placed({c.texture, tex.generation, 0, 0, {}, RgbaOf(v[0])}, tex.texture, tex.width,
                        tex.height, corner, across, down, area);
    if (copy == nullptr) return false;
    UseClip(c);
    // Pixel for pixel, as Blit: SDL's clip cuts it exactly.
    copies_->Show(*copy, area.x0, area.y0);
    ++stats_.geometryCalls;
    ++stats_.copies;
    return true;
}

void SdlRenderer::DrawRange(const DrawList& list, std::size_t begin, std::size_t end,
                            const std::vector<std::uint8_t>* mask, std::uint8_t want) {
    const auto& cmds = list.commands;
    auto wanted = [&](std::size_t k) { return mask == nullptr || (*mask)[k] == want; };
    std::size_t i = begin;
    while (i < end) {
        const DrawCommand& first = cmds[i];
        if (!wanted(i) || (!first.texture.empty() && Pending(first.texture))) {
            ++i;  // still decoding: shown from a later frame
            continue;
        }
        if (!UseClip(first)) {
            ++i;  // cut away whole
            continue;
        }
        if (!first.texture.empty()) {
            const Texture* t = TextureFor(first.texture);
            if (t != nullptr && (DrawAsCopy(list, first, *t) || DrawTurned(list, first, *t))) {
                ++stats_.drawn;
                ++i;
                continue;
            }
        }
        // The UI, and any image that covers much of the output (a backdrop): SDL's triangle
        // rasteriser is far slower there, and the software one copies an image that runs past
        // the output's edges whole into a scratch surface first.
        if (i >= list.sceneCommands || CoversMuch(first, outputWidth_, outputHeight_)) {
            Texture* t = first.texture.empty() ? nullptr : TextureFor(first.texture);
            if ((first.texture.empty() || t != nullptr) && DrawAsRectangles(list, first, t)) {
                ++stats_.drawn;
                ++i;
                continue;
            }
        }
        std::size_t j = i + 1;
        while (j < end && cmds[j].texture == first.texture && wanted(j) &&
               cmds[j].clipped == first.clipped && cmds[j].clip == first.clip)
            ++j;
        Texture* tex = first.texture.empty() ? nullptr : TextureFor(first.texture);
        if (tex != nullptr && tex->texture == nullptr && !MakeGenerated(list, first.texture, *tex))
            tex = nullptr;
        const std::uint32_t base = first.firstVertex;
        const DrawCommand& last = cmds[j - 1];
        const std::uint32_t vertexCount = last.firstVertex + last.vertexCount - base;
        indices_.clear();
        for (std::size_t k = i; k < j; ++k) {
            const DrawCommand& c = cmds[k];
            const int offset = static_cast<int>(c.firstVertex - base);
            for (std::uint32_t n = 0; n < c.indexCount; ++n)
                indices_.push_back(list.indices[c.firstIndex + n] + offset);
        }
        const DrawVertex* v = list.vertices.data() + base;
        bool opaque = tex != nullptr && tex->opaque;
        for (std::uint32_t n = 0; opaque && n < vertexCount; ++n)
            opaque = v[n].a == 255;
        if (tex != nullptr) {
            SDL_SetTextureBlendMode(tex->texture,
                                    opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        Triangles(tex != nullptr ? tex->texture : nullptr, v, static_cast<int>(vertexCount));
        ++stats_.geometryCalls;
        stats_.drawn += j - i;
        i = j;
    }
    if (clipOn_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn_ = false;
    }
}

bool SdlRenderer::UseClip(const DrawCommand& c) {
    if (!c.clipped && area_ == nullptr) {
        if (clipOn_) SDL_RenderSetClipRect(renderer_, nullptr);
        clipOn_ = false;
        return true;
    }
    SDL_Rect r = area_ != nullptr ? *area_ : SDL_Rect{};
    if (c.clipped) {
        const SDL_Rect own{c.clip.x0, c.clip.y0, c.clip.x1 - c.clip.x0, c.clip.y1 - c.clip.y0};
        if (area_ == nullptr) {
            r = own;
        } else if (SDL_IntersectRect(&own, area_, &r) == SDL_FALSE) {
            return false;
        }
    }
    // SDL takes an empty clip for none at all.
    if (r.w <= 0 || r.h <= 0) return false;
    SDL_RenderSetClipRect(renderer_, &r);
    clipOn_ = true;
    return true;
}

void SdlRenderer::Blit(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst) {
    // Pixel for pixel: SDL's clip cuts it exactly.
    if (!fitting_) SDL_RenderCopy(renderer_, texture, src, &dst);
}

namespace {

bool Whole(float f) {
    return f == std::floor(f);
}

// A whole scale of 1, 2, 4, ... that SDL's nearest sampling maps without rounding: destination
// pixel i shows source pixel i / k.
int PowerOfTwoScale(float to, int from) {
    if (from <= 0 || !Whole(to)) return 0;
    const int t = static_cast<int>(to);
    if (t % from != 0) return 0;
    const int k = t / from;
    return k > 0 && (k & (k - 1)) == 0 && k <= 64 ? k : 0;
}

// Moves `low` down and `high` up onto the grid of `step` pixels from `origin`, where they lie
// strictly inside [origin, end).
void OntoGrid(int& low, int& high, int origin, int end, int step) {
    if (low > origin && low < end) low = origin + (low - origin) / step * step;
    if (high > origin && high < end)
        high = std::min(end, origin + (high - origin + step - 1) / step * step);
}

}  // namespace

void SdlRenderer::BlitScaled(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                             const DrawCommand& c) {
    const bool clipped = c.clipped;
    if (area_ == nullptr) {
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
        return;
    }
    const bool placed = Whole(dst.x) && Whole(dst.y);
    const int kx = placed ? PowerOfTwoScale(dst.w, src.w) : 0;
    const int ky = placed ? PowerOfTwoScale(dst.h, src.h) : 0;
    const int x0 = static_cast<int>(dst.x), y0 = static_cast<int>(dst.y);
    const int x1 = x0 + src.w * kx, y1 = y0 + src.h * ky;
    if (fitting_) {
        if (kx == 1 && ky == 1) return;  // pixel for pixel
        // What of it may show: its pixels widened for SDL's rounding, within its clip.
        int ax0 = static_cast<int>(std::floor(dst.x)) - 1;
        int ay0 = static_cast<int>(std::floor(dst.y)) - 1;
        int ax1 = static_cast<int>(std::ceil(dst.x + dst.w)) + 1;
        int ay1 = static_cast<int>(std::ceil(dst.y + dst.h)) + 1;
        if (clipped) {
            ax0 = std::max(ax0, c.clip.x0);
            ay0 = std::max(ay0, c.clip.y0);
            ax1 = std::min(ax1, c.clip.x1);
            ay1 = std::min(ay1, c.clip.y1);
        }
        ax0 = std::max(ax0, 0);
        ay0 = std::max(ay0, 0);
        ax1 = std::min(ax1, outputWidth_);
        ay1 = std::min(ay1, outputHeight_);
        PixelRect& g = grown_;
        if (ax1 <= ax0 || ay1 <= ay0 || ax0 >= g.x1 || g.x0 >= ax1 || ay0 >= g.y1 || g.y0 >= ay1)
            return;  // nothing of it in the area
        if (kx > 0 && ky > 0 && !clipped) {
            // Cut along its own pixels' edges, it shows what it shows whole.
            OntoGrid(g.x0, g.x1, x0, x1, kx);
            OntoGrid(g.y0, g.y1, y0, y1, ky);
        } else {
            // Anything else is drawn whole within the area: the area takes all of it in.
            g.x0 = std::min(g.x0, ax0);
            g.y0 = std::min(g.y0, ay0);
            g.x1 = std::max(g.x1, ax1);
            g.y1 = std::max(g.y1, ay1);
        }
        return;
    }
    if (kx > 0 && ky > 0 && !clipped && (kx > 1 || ky > 1)) {
        // The part within the area, whose edges lie on the image's pixels' (see Fit).
        const int cx0 = std::max(x0, area_->x), cy0 = std::max(y0, area_->y);
        const int cx1 = std::min(x1, area_->x + area_->w), cy1 = std::min(y1, area_->y + area_->h);
        if (cx1 <= cx0 || cy1 <= cy0) return;
        const SDL_Rect from{src.x + (cx0 - x0) / kx, src.y + (cy0 - y0) / ky, (cx1 - cx0) / kx,
                            (cy1 - cy0) / ky};
        const SDL_Rect to{cx0, cy0, cx1 - cx0, cy1 - cy0};
        if (!BlitWholeScale(texture, from, to, kx, ky))
            SDL_RenderCopy(renderer_, texture, &from, &to);
        return;
    }
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

// A backdrop drawn at twice its size is most of what a kept picture's areas draw again, and
// SDL scales it pixel by pixel through its generic converter (the window's surface has no
// alpha); each source pixel written out twice and each row copied is several times quicker.
bool SdlRenderer::BlitWholeScale(SDL_Texture* texture, const SDL_Rect& from, const SDL_Rect& to,
                                 int kx, int ky) {
    SDL_Surface* out = output_;
    if (out == nullptr || out->w != outputWidth_ || out->h != outputHeight_ ||
        (out->format->format != SDL_PIXELFORMAT_ARGB8888 &&
         out->format->format != SDL_PIXELFORMAT_RGB888) ||
        to.x < 0 || to.y < 0 || to.x + to.w > out->w || to.y + to.h > out->h)
        return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING ||
        SDL_GetTextureBlendMode(texture, &blend) != 0 || blend != SDL_BLENDMODE_NONE ||
        SDL_GetTextureColorMod(texture, &r, &g, &b) != 0 || (r & g & b) != 255 ||
        SDL_GetTextureAlphaMod(texture, &a) != 0 || a != 255 || from.x < 0 || from.y < 0 ||
        from.x + from.w > w || from.y + from.h > h)
        return false;
    void* at = nullptr;
    int pitch = 0;
    // The software renderer's streaming texture locks onto its own pixels.
    if (SDL_LockTexture(texture, nullptr, &at, &pitch) != 0) return false;
    SDL_RenderFlush(renderer_);  // what SDL still holds is drawn first
    const bool locked = SDL_MUSTLOCK(out) && SDL_LockSurface(out) == 0;
    if (SDL_MUSTLOCK(out) && !locked) {
        SDL_UnlockTexture(texture);
        return false;
    }
    // Without alpha in the output, SDL drops it as it converts.
    const Uint32 keep = out->format->format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const auto* source = static_cast<const std::uint8_t*>(at);
    auto* target = static_cast<std::uint8_t*>(out->pixels);
    const std::size_t rowBytes = static_cast<std::size_t>(to.w) * sizeof(Uint32);
    for (int sy = 0; sy < from.h; ++sy) {
        const auto* in =
            reinterpret_cast<const Uint32*>(source + static_cast<std::size_t>(from.y + sy) *
                                                         static_cast<std::size_t>(pitch)) +
            from.x;
        std::uint8_t* first =
            target +
            static_cast<std::size_t>(to.y + sy * ky) * static_cast<std::size_t>(out->pitch) +
            static_cast<std::size_t>(to.x) * sizeof(Uint32);
        auto* row = reinterpret_cast<Uint32*>(first);
        for (int sx = 0; sx < from.w; ++sx) {
            const Uint32 p = in[sx] & keep;
            for (int k = 0; k < kx; ++k)
                *row++ = p;
        }
        for (int k = 1; k < ky; ++k)
            std::memcpy(first + static_cast<std::size_t>(k) * static_cast<std::size_t>(out->pitch),
                        first, rowBytes);
    }
    if (locked) SDL_UnlockSurface(out);
    SDL_UnlockTexture(texture);
    return true;
}

void SdlRenderer::Fill(const SDL_FRect& rect) {
    if (!fitting_) SDL_RenderFillRectF(renderer_, &rect);
}

void SdlRenderer::Triangles(SDL_Texture* texture, const DrawVertex* v, int vertexCount) {
    // The rasteriser works out each pixel on its own, clipped or not.
    if (fitting_) return;
    SDL_RenderGeometry(renderer_, texture, reinterpret_cast<const SDL_Vertex*>(v), vertexCount,
                       indices_.data(), static_cast<int>(indices_.size()));
}

void SdlRenderer::Clear(const DrawList& list, const std::vector<std::uint8_t>* picture,
                        const SDL_Rect* area) {
    const std::size_t n = list.commands.size();
    std::size_t first = 0;
    while (picture != nullptr && first < n && (*picture)[first] == 0)
        ++first;
    // Clearing what an opaque backdrop then covers whole is a full-screen fill for nothing.
    if (first < n && CoversOutput(list, list.commands[first])) return;
    SDL_SetRenderDrawColor(renderer_, clear_[0], clear_[1], clear_[2], clear_[3]);
    if (area == nullptr) {
        SDL_RenderClear(renderer_);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, area);
    }
}

void SdlRenderer::Paint(const DrawList& list, const std::vector<std::uint8_t>* mask,
                        std::uint8_t want, const SDL_Rect* area) {
    const std::size_t n = list.commands.size();
    if (area == nullptr) {
        DrawRange(list, 0, n, mask, want);
        return;
    }
    // Only what reaches into the area, cut to it.
    areaMask_.assign(n, 0);
    const PixelReach box{static_cast<float>(area->x), static_cast<float>(area->y),
                         static_cast<float>(area->x + area->w),
                         static_cast<float>(area->y + area->h)};
    for (std::size_t k = 0; k < n; ++k)
        areaMask_[k] =
            (mask == nullptr || (*mask)[k] == want) && PixelReach::Of(list.commands[k]).Meets(box);
    area_ = area;
    DrawRange(list, 0, n, &areaMask_, 1);
    area_ = nullptr;
}

// Drawn cut to an area, an image blitted pixel for pixel, a fill and triangles show there what
// they show drawn whole; a scaled image does only where the cut follows the edges of its own
// pixels. So the area grows, in turns, until no image asks for more (or it is the output).
void SdlRenderer::Fit(const DrawList& list, SDL_Rect& area) {
    const DrawStats kept = stats_;
    fitting_ = true;
    bool settled = false;
    for (int turn = 0; turn < 4 && !settled; ++turn) {
        grown_ = {area.x, area.y, area.x + area.w, area.y + area.h};
        const SDL_Rect at = area;
        Paint(list, nullptr, 0, &at);
        area = {grown_.x0, grown_.y0, grown_.x1 - grown_.x0, grown_.y1 - grown_.y0};
        settled = area.x == at.x && area.y == at.y && area.w == at.w && area.h == at.h;
    }
    fitting_ = false;
    stats_ = kept;
    if (!settled) area = {0, 0, outputWidth_, outputHeight_};
}

void SdlRenderer::Draw(const DrawList& list) {
    AdoptDecoded();
    ++draws_;
    LoadMissing(list);
    UploadGenerated(list);
    stats_ = DrawStats{};
    const std::size_t n = list.commands.size();
    stats_.commands = n;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    outputWidth_ = ow;
    outputHeight_ = oh;
    // A quarter of a screen of copies (2 MB at 1080 x 1920): what a dragged piece's frame and
    // the scrolled level select draw from copies fits (0.46 and 0.40 Mpixels), so they draw as
    // fast as with half a screen; an eighth makes them again and again, a third slower.
    const std::size_t outputPixels =
        static_cast<std::size_t>(std::max(ow, 0)) * static_cast<std::size_t>(std::max(oh, 0));
    if (copies_) {
        copies_->SetPixelBudget(outputPixels / 4);
        // A turned image over a sixteenth of the screen is laid out band by band as it is drawn
        // (the finish effect's burst: 2 MB laid out whole at 1080 x 1920); the board characters'
        // sway and the mascot's ring, a fiftieth at most, stay laid out whole between poses.
        copies_->SetBandedFrom(outputPixels / 16);
    }
    const Color& cc = list.clearColor;
    int k = 0;
    for (float channel : {cc.r, cc.g, cc.b, cc.a})
        clear_[k++] = static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.f, 1.f) * 255));
    std::uint64_t base = MixKey(0, (static_cast<std::uint64_t>(list.width) << 32) |
                                       static_cast<std::uint32_t>(list.height));
    base = MixKey(base, (static_cast<std::uint64_t>(ow) << 32) | static_cast<std::uint32_t>(oh));
    base = MixKey(base, (static_cast<std::uint64_t>(clear_[0]) << 24) |
                            (static_cast<std::uint64_t>(clear_[1]) << 16) |
                            (static_cast<std::uint64_t>(clear_[2]) << 8) | clear_[3]);
    picture_->Draw(list, base, ow, oh, *this, stats_);
    if (copies_) copies_->EndFrame();
}

}  // namespace engine
