// Draws one sprite at its object's transform, tinted by a colour.
#pragma once

#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    Sprite sprite;                 // empty: nothing drawn
    Color color = Color::white();  // multiplies the image; alpha is the opacity
};

}  // namespace engine
