// A sprite (or plain colour) filling its rectangle, optionally nine-sliced for panels and buttons.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    // Edges of a nine-slice, in the sprite's pixels: the corners keep their size, the edges
    // stretch one way and the middle both ways.
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    };

    Sprite sprite;  // empty: a plain rectangle of `color`
    Border border;  // all zero: the sprite stretched whole
    // Canvas units one border pixel covers (a sprite drawn at half size for sharper corners: 0.5).
    float borderScale = 1;

    void Paint(UiPainter& painter, const UiRect& rect) override;
};

}  // namespace engine
