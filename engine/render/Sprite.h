// A reference to an image asset with the size and pivot it is drawn at; loading is elsewhere.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace engine {

// A plain value: copying it copies the reference, not the image. An empty name means "no
// sprite" (nothing is drawn).
struct Sprite {
    std::string name;  // the image asset, relative to the sprite folder
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pixelsPerUnit = 100;
    Vector2 pivot{0.5f, 0.5f};  // fraction of the size, from the bottom-left corner

    bool empty() const { return name.empty(); }
    // Size in world units at scale 1.
    Vector2 worldSize() const {
        return {static_cast<float>(pixelWidth) / pixelsPerUnit,
                static_cast<float>(pixelHeight) / pixelsPerUnit};
    }
    bool operator==(const Sprite&) const = default;
};

}  // namespace engine
