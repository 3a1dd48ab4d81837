// The kept picture: in the output where it keeps its pixels, else in a target texture.
#include "engine/platform/sdl/KeptPicture.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/sdl/SdlRenderer.h"

namespace engine {
namespace {

constexpr Uint32 kTargetFormat = SDL_PIXELFORMAT_ARGB8888;

// Past this share of the output, drawing it whole costs what drawing the areas again does.
constexpr double kAreasShare = 0.35;
// How far ahead in the last frame a command drawn over the picture is looked for.
constexpr std::size_t kLookAhead = 32;

bool Inside(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

}  // namespace

KeptPicture::KeptPicture(SDL_Renderer* renderer, bool outputKept, bool targets)
    : renderer_(renderer), outputKept_(outputKept), targets_(targets), inOutput_(outputKept) {}

KeptPicture::~KeptPicture() {
    DropTarget();
}

void KeptPicture::DropTarget() {
    if (target_ != nullptr) SDL_DestroyTexture(target_);
    target_ = nullptr;
    targetWidth_ = targetHeight_ = 0;
}

void KeptPicture::Drop() {
    shown_ = false;
    DropTarget();
    Invalidate();
}

void KeptPicture::Invalidate() {
    valid_ = false;
    layers_.Clear();
    last_.clear();
}

void KeptPicture::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) Drop();
}

void KeptPicture::SetInOutput(bool inOutput) {
    inOutput = inOutput && outputKept_;
    if (inOutput == inOutput_) return;
    inOutput_ = inOutput;
    Drop();
}

std::size_t KeptPicture::heldBytes() const {
    return static_cast<std::size_t>(targetWidth_) * static_cast<std::size_t>(targetHeight_) * 4;
}

bool KeptPicture::EnsureTarget(int width, int height) {
    if (target_ != nullptr && targetWidth_ == width && targetHeight_ == height) return true;
    DropTarget();
    target_ = SDL_CreateTexture(renderer_, kTargetFormat, SDL_TEXTUREACCESS_TARGET, width, height);
    if (target_ == nullptr) {
        targets_ = false;  // draw every frame in full from now on
        return false;
    }
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    targetWidth_ = width;
    targetHeight_ = height;
    return true;
}

// Whether the commands marked in `in` draw more pixels than the output holds by a quarter: a
// backdrop with a few panels and a header over it cost more to draw than the picture to copy.
bool KeptPicture::CoversMuchTwice(const DrawList& list, const std::vector<std::uint8_t>& in) const {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    float area = 0;
    for (std::size_t k = 0; k < list.commands.size() && k < in.size(); ++k) {
        if (in[k] == 0) continue;
        const DrawCommand& c = list.commands[k];
        const float cw = std::min(c.maxX, w) - std::max(c.minX, 0.f);
        const float ch = std::min(c.maxY, h) - std::max(c.minY, 0.f);
        if (cw > 0 && ch > 0) area += cw * ch;
    }
    return area >= 1.25f * w * h;
}

void KeptPicture::OverAreas(const DrawList& list, std::vector<SDL_Rect>& areas,
                            std::vector<std::uint64_t>& hashes) const {
    areas.clear();
    hashes.clear();
    for (std::size_t k = 0; k < list.commands.size() && k < inPicture_.size(); ++k) {
        if (inPicture_[k] != 0) continue;
        const PixelReach r = PixelReach::Of(list.commands[k]);
        const int x0 = std::max(static_cast<int>(r.minX), 0);
        const int y0 = std::max(static_cast<int>(r.minY), 0);
        const int x1 = std::min(static_cast<int>(r.maxX), width_);
        const int y1 = std::min(static_cast<int>(r.maxY), height_);
        if (x1 <= x0 || y1 <= y0) continue;
        areas.push_back({x0, y0, x1 - x0, y1 - y0});
        hashes.push_back(list.commands[k].hash);
    }
}

void KeptPicture::ChangedOverAreas() {
    // Matched in order, what is drawn over the picture in both frames is drawn in the same order
    // on the same picture: a pixel none of the rest touches shows what it showed.
    matched_.assign(over_.size(), 0);
    changedAreas_.clear();
    std::size_t j = 0;
    for (std::size_t i = 0; i < overNow_.size(); ++i) {
        const std::size_t end = std::min(over_.size(), j + kLookAhead);
        std::size_t k = j;
        while (k < end && overHashes_[k] != overNowHashes_[i])
            ++k;
        if (k < end) {
            matched_[k] = 1;
            j = k + 1;
        } else {
            changedAreas_.push_back(overNow_[i]);
        }
    }
    for (std::size_t k = 0; k < over_.size(); ++k)
        if (matched_[k] == 0) changedAreas_.push_back(over_[k]);
}

// The output still shows the last frame: the picture, and over it what that frame drew. Making
// the picture and what lies over it show again where that differs from this frame leaves the
// output as a whole frame would. A picture in a target is copied back under all the last
// frame's and this frame's over-picture commands, which are then drawn whole.
bool KeptPicture::AreasToRestore(Painter& painter, const DrawList& list) {
    std::vector<SDL_Rect>& areas = changedAreas_;
    if (inOutput_) {
        ChangedOverAreas();
    } else {
        areas.assign(over_.begin(), over_.end());
        areas.insert(areas.end(), overNow_.begin(), overNow_.end());
    }
    // Drawn in place, what two areas share would be drawn twice: a piece's last and new place
    // mostly overlap, so such a pair is drawn as one where that costs no more pixels. An area
    // may then have to grow to the edges of a scaled image's pixels.
    if (inOutput_) {
        // A pass goes on from each merge rather than starting again (a dragged piece's frame
        // has some two hundred areas); passes repeat until one merges nothing.
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < areas.size(); ++i) {
                for (std::size_t j = i + 1; j < areas.size() && areas[i].w > 0; ++j) {
                    if (areas[j].w <= 0) continue;
                    SDL_Rect both;
                    SDL_UnionRect(&areas[i], &areas[j], &both);
                    const double sum = static_cast<double>(areas[i].w) * areas[i].h +
                                       static_cast<double>(areas[j].w) * areas[j].h;
                    if (static_cast<double>(both.w) * both.h > sum) continue;
                    areas[i] = both;
                    areas[j].w = 0;
                    merged = true;
                }
            }
        }
        areas.erase(
            std::remove_if(areas.begin(), areas.end(), [](const SDL_Rect& a) { return a.w <= 0; }),
            areas.end());
        // Everything in an area is drawn cut to it, what lies over the picture too.
        for (SDL_Rect& a : areas)
            painter.Fit(list, a);
    }
    double pixels = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        bool covered = false;
        for (std::size_t j = 0; j < areas.size() && !covered; ++j)
            covered = j != i && areas[j].w > 0 && Inside(areas[i], areas[j]) &&
                      (!Inside(areas[j], areas[i]) || j < i);  // of two equal, the first stays
        if (covered) {
            areas[i].w = 0;
            continue;
        }
        pixels += static_cast<double>(areas[i].w) * areas[i].h;
    }
    if (pixels > kAreasShare * width_ * height_) return false;
    areas.erase(
        std::remove_if(areas.begin(), areas.end(), [](const SDL_Rect& a) { return a.w <= 0; }),
        areas.end());
    return true;
}

void KeptPicture::Draw(const DrawList& list, std::uint64_t base, int width, int height,
                       Painter& painter, DrawStats& stats) {
    width_ = width;
    height_ = height;
    areasOnly_ = false;
    const std::size_t n = list.commands.size();
    // What changed since the last frame is drawn over the picture; a frame of another size or
    // clear colour shares nothing with it.
    if (lastBase_ == base && !last_.empty()) {
        DrawLayers::MarkChanged(last_, list, changed_);
    } else {
        changed_.assign(n, 1);
    }

    bool rebuilt = false;
    if (enabled_ && (inOutput_ || targets_)) {
        // Room for what moves to move on before it reaches what the picture holds above it.
        const float margin = static_cast<float>(std::max(width, height)) / 32;
        const bool holds = valid_ && pictureBase_ == base && layers_.Holds(list, inPicture_);
        candidate_.Split(list, changed_, margin, candidateIn_);
        std::size_t gain = 0;
        for (std::size_t k = 0; k < n; ++k)
            gain += candidateIn_[k] != 0 && (!holds || inPicture_[k] == 0);
        if (!holds || gain >= std::max<std::size_t>(minimum_, 1)) {
            valid_ = false;
            layers_.Clear();
            const bool worth = candidate_.size() > 0 && (candidate_.size() >= minimum_ ||
                                                         CoversMuchTwice(list, candidateIn_));
            if (worth && inOutput_) {
                // Drawn whole below, the picture with what lies over it.
                rebuilt = true;
            } else if (worth && EnsureTarget(width, height) &&
                       SDL_SetRenderTarget(renderer_, target_) == 0) {
                painter.Clear(list, &candidateIn_, nullptr);
                painter.Paint(list, &candidateIn_, 1, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                rebuilt = true;
            }
            if (rebuilt) {
                std::swap(layers_, candidate_);
                std::swap(inPicture_, candidateIn_);
                pictureBase_ = base;
                valid_ = true;
                stats.cacheRebuilt = true;
            }
        }
    } else {
        valid_ = false;
        layers_.Clear();
    }

    if (valid_) {
        OverAreas(list, overNow_, overNowHashes_);
        areasOnly_ = shown_ && !rebuilt && AreasToRestore(painter, list);
        if (areasOnly_ && inOutput_) {
            for (const SDL_Rect& a : changedAreas_) {
                painter.Clear(list, &inPicture_, &a);
                painter.Paint(list, &inPicture_, 1, &a);
                painter.Paint(list, &inPicture_, 0, &a);
            }
        } else {
            if (areasOnly_) {
                for (const SDL_Rect& a : changedAreas_)
                    SDL_RenderCopy(renderer_, target_, &a, &a);
            } else if (inOutput_) {
                painter.Clear(list, nullptr, nullptr);
                painter.Paint(list, &inPicture_, 1, nullptr);
            } else {
                SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
            }
            painter.Paint(list, &inPicture_, 0, nullptr);
        }
        if (!rebuilt) stats.fromCache = layers_.size();
        std::swap(over_, overNow_);
        std::swap(overHashes_, overNowHashes_);
        // The software renderer's output is a surface of its own, kept as drawn; a GPU's back
        // buffer is not.
        shown_ = outputKept_;
    } else {
        painter.Clear(list, nullptr, nullptr);
        painter.Paint(list, nullptr, 0, nullptr);
        shown_ = false;
    }

    last_.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        last_[k] = list.commands[k].hash;
    lastBase_ = base;
}

}  // namespace engine
