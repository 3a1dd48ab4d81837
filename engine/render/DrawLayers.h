// A frame split into a cached layer, drawn once into a picture kept between frames, and the
// commands drawn over that picture each frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

// Pixels a command may touch: its bounds widened for the rasterisers' rounding.
struct PixelReach {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

    static PixelReach Of(const DrawCommand& c, float margin = 0);
    bool Meets(const PixelReach& o) const {
        return minX < o.maxX && o.minX < maxX && minY < o.maxY && o.minY < maxY;
    }
};

// Drawing the picture's commands in order, then the others in order over them, gives the same
// pixels as drawing the whole list in order as long as no command drawn over the picture comes
// before a picture's command it touches: commands whose pixels lie apart can swap places.
//
// A frame where one piece moves beneath a board (its cable under the cells) keeps the whole board
// and everything else that stands still in the picture; only what moves, and what lies on it
// above, is drawn again. Commands are known by their hashes, so the picture outlives commands
// coming and going around it (a cable drawn in more pieces as it grows).
class DrawLayers {
public:
    // Marks in `changed` each command of `list` that is not in `before` (the hashes of an earlier
    // frame's commands), matched in order.
    static void MarkChanged(const std::vector<std::uint64_t>& before, const DrawList& list,
                            std::vector<std::uint8_t>& changed);

    // Makes the picture of `list`: what changed (`changed[i]` non-zero) is drawn over it, and so
    // is every later command whose pixels could meet one drawn over, the reach of what changed
    // grown by `margin` pixels (so that it can move that far before the picture must be made
    // again). Marks the picture's commands in `inPicture`.
    void Split(const DrawList& list, const std::vector<std::uint8_t>& changed, float margin,
               std::vector<std::uint8_t>& inPicture);

    // Finds the picture's commands in `list` (a later frame), in order, and marks them in
    // `inPicture`. True when the picture still serves: every one of them is there and no other
    // command before one of them touches it.
    bool Holds(const DrawList& list, std::vector<std::uint8_t>& inPicture) const;

    std::size_t size() const { return hashes_.size(); }
    void Clear() { hashes_.clear(); }

private:
    std::vector<std::uint64_t> hashes_;  // the picture's commands, in order
};

}  // namespace engine
