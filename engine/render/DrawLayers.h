// A frame split into a cached layer, drawn once into a picture kept between frames, and the
// commands drawn over that picture each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

// Drawing the cached commands in order, then the others in order over them, gives the same
// pixels as drawing the whole list in order as long as no command drawn over the picture comes
// before a cached command it touches: commands whose pixels lie apart can swap places.
//
// A frame where one piece moves beneath a board (its cable under the cells) keeps the whole board
// and everything else that stands still in the picture; only what moves, and what lies on it
// above, is drawn again.
struct DrawLayers {
    std::vector<std::uint8_t> cached;   // per command: 1 when it is in the picture
    std::vector<std::uint64_t> hashes;  // the commands' hashes when the split was made
    std::size_t cachedCount = 0;

    // Splits `list`: what changed (`changed[i]` non-zero) is drawn over the picture, and so is
    // every later command whose pixels could meet one drawn over, its reach grown by `margin`
    // pixels (so that what moves can move that far before the picture must be made again).
    void Split(const DrawList& list, const std::vector<std::uint8_t>& changed, float margin);

    // Whether `list` (a later frame) may still be drawn as the picture plus the rest over it: the
    // same number of commands, every cached one unchanged, and no other command before a cached
    // one it touches.
    bool Holds(const DrawList& list) const;

    // Commands cached here and not in `other`, a split of as many commands (a new picture pays
    // when there are many).
    std::size_t CachedBeyond(const DrawLayers& other) const;

    void Clear() {
        cached.clear();
        hashes.clear();
        cachedCount = 0;
    }
};

// Pixels a command may touch: its bounds widened for the rasterisers' rounding.
struct PixelReach {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    static PixelReach Of(const DrawCommand& c, float margin = 0);
    bool Meets(const PixelReach& o) const {
        return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
    }
};

}  // namespace engine
