// Splitting a frame into the cached picture and what is drawn over it.
#include "engine/render/DrawLayers.h"

#include <cmath>

namespace engine {
namespace {

// A command touches pixels from floor(min) to ceil(max), both included; one more on each side
// leaves room for the rasterisers' rounding. Squares a few pixels apart stay apart.
constexpr float kRoundingPixels = 1;

}  // namespace

PixelReach PixelReach::Of(const DrawCommand& c, float margin) {
    const float grow = kRoundingPixels + margin;
    return {std::floor(c.minX) - grow, std::floor(c.minY) - grow, std::ceil(c.maxX) + grow,
            std::ceil(c.maxY) + grow};
}

void DrawLayers::Split(const DrawList& list, const std::vector<std::uint8_t>& changed,
                       float margin) {
    const std::size_t n = list.commands.size();
    cached.assign(n, 0);
    hashes.resize(n);
    cachedCount = 0;
    thread_local std::vector<PixelReach> over;
    over.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& c = list.commands[i];
        hashes[i] = c.hash;
        if (i >= changed.size() || changed[i] != 0) {
            over.push_back(PixelReach::Of(c, margin));
            continue;
        }
        const PixelReach reach = PixelReach::Of(c);
        bool meets = false;
        for (const PixelReach& o : over) {
            if (o.Meets(reach)) {
                meets = true;
                break;
            }
        }
        if (meets) {
            // It stands still: what comes later need only keep off where it is.
            over.push_back(reach);
        } else {
            cached[i] = 1;
            ++cachedCount;
        }
    }
}

bool DrawLayers::Holds(const DrawList& list) const {
    const std::size_t n = list.commands.size();
    if (n != cached.size()) return false;
    thread_local std::vector<PixelReach> over;
    over.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& c = list.commands[i];
        const PixelReach reach = PixelReach::Of(c);
        if (cached[i] == 0) {
            over.push_back(reach);
            continue;
        }
        if (c.hash != hashes[i]) return false;
        for (const PixelReach& o : over) {
            if (o.Meets(reach)) return false;
        }
    }
    return true;
}

std::size_t DrawLayers::CachedBeyond(const DrawLayers& other) const {
    std::size_t k = 0;
    for (std::size_t i = 0; i < cached.size(); ++i)
        k += cached[i] != 0 && (i >= other.cached.size() || other.cached[i] == 0);
    return k;
}

}  // namespace engine
