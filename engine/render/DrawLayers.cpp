// Splitting a frame into the cached picture and what is drawn over it.
#include "engine/render/DrawLayers.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A command touches pixels from floor(min) to ceil(max), both included; one more on each side
// leaves room for the rasterisers' rounding. Squares a few pixels apart stay apart.
constexpr float kRoundingPixels = 1;

// How far past a command missing from a frame the match looks for the next one.
constexpr std::size_t kLookAhead = 32;

bool MeetsAny(const std::vector<PixelReach>& over, const PixelReach& r) {
    return std::any_of(over.begin(), over.end(), [&](const PixelReach& o) { return o.Meets(r); });
}

}  // namespace

PixelReach PixelReach::Of(const DrawCommand& c, float margin) {
    const float grow = kRoundingPixels + margin;
    PixelReach r{std::floor(c.minX) - grow, std::floor(c.minY) - grow, std::ceil(c.maxX) + grow,
                 std::ceil(c.maxY) + grow};
    if (c.clipped) {
        // Nothing shows outside the clip, however far it moves.
        r.minX = std::max(r.minX, static_cast<float>(c.clip.x0));
        r.minY = std::max(r.minY, static_cast<float>(c.clip.y0));
        r.maxX = std::min(r.maxX, static_cast<float>(c.clip.x1));
        r.maxY = std::min(r.maxY, static_cast<float>(c.clip.y1));
    }
    return r;
}

void DrawLayers::MarkChanged(const std::vector<std::uint64_t>& before, const DrawList& list,
                             std::vector<std::uint8_t>& changed) {
    const std::size_t n = list.commands.size();
    changed.assign(n, 1);
    std::size_t j = 0;
    for (std::size_t i = 0; i < n && j < before.size(); ++i) {
        const std::uint64_t h = list.commands[i].hash;
        const std::size_t end = std::min(before.size(), j + kLookAhead);
        for (std::size_t k = j; k < end; ++k) {
            if (before[k] == h) {
                changed[i] = 0;
                j = k + 1;
                break;
            }
        }
    }
}

void DrawLayers::Split(const DrawList& list, const std::vector<std::uint8_t>& changed, float margin,
                       std::vector<std::uint8_t>& inPicture) {
    const std::size_t n = list.commands.size();
    inPicture.assign(n, 0);
    hashes_.clear();
    thread_local std::vector<PixelReach> over;
    over.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& c = list.commands[i];
        if (i >= changed.size() || changed[i] != 0) {
            over.push_back(PixelReach::Of(c, margin));
            continue;
        }
        const PixelReach reach = PixelReach::Of(c);
        if (MeetsAny(over, reach)) {
            // It stands still: what comes later need only keep off where it is.
            over.push_back(reach);
        } else {
            inPicture[i] = 1;
            hashes_.push_back(c.hash);
        }
    }
}

bool DrawLayers::Holds(const DrawList& list, std::vector<std::uint8_t>& inPicture) const {
    const std::size_t n = list.commands.size();
    inPicture.assign(n, 0);
    thread_local std::vector<PixelReach> over;
    over.clear();
    std::size_t next = 0;  // the picture's next command to find
    for (std::size_t i = 0; i < n; ++i) {
        const DrawCommand& c = list.commands[i];
        const PixelReach reach = PixelReach::Of(c);
        if (next < hashes_.size() && c.hash == hashes_[next] && !MeetsAny(over, reach)) {
            inPicture[i] = 1;
            ++next;
        } else {
            over.push_back(reach);
        }
    }
    return next == hashes_.size();
}

}  // namespace engine
