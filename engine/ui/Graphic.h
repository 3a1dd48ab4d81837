// The base of everything a canvas draws (images, labels), and the painter they draw with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class FontLibrary;
struct SpriteSet;

// Where a canvas lies on a screen: canvas units times `scale` are pixels; the canvas's
// bottom-left corner is `left` pixels from the screen's left edge and `bottom` from its bottom.
struct CanvasFit {
    float scale = 1;
    float left = 0, bottom = 0;
    float width = 0, height = 0;  // the canvas, in canvas units
    int screenWidth = 0, screenHeight = 0;
    // Where the screen's edges fall in canvas units: the canvas is the safe area, and a
    // backdrop reaches out to these (the column's sides on a screen wider than the layout).
    float edgeLeft = 0, edgeBottom = 0, edgeRight = 0, edgeTop = 0;

    // Canvas units (y up) to screen pixels from the top-left corner (y down), and back from
    // screen points with the game's bottom-left origin.
    Vector2 ToPixels(Vector2 canvas) const {
        return {left + canvas.x * scale,
                static_cast<float>(screenHeight) - (bottom + canvas.y * scale)};
    }
    Vector2 FromScreenPoint(Vector2 screen) const {
        return {(screen.x - left) / scale, (screen.y - bottom) / scale};
    }
};

std::uint32_t PackColor(Color c);
void ColorBytes(Color c, std::uint8_t out[4]);

// Writes canvas graphics into a draw list, in pixels.
class UiPainter {
public:
    // `fonts` (may be null: no text) and `defaultFont` must outlive the painter.
    UiPainter(DrawListWriter& writer, const CanvasFit& fit, FontLibrary* fonts = nullptr,
              const std::string* defaultFont = nullptr)
        : writer_(writer), fit_(fit), fonts_(fonts), defaultFont_(defaultFont) {}

    const CanvasFit& fit() const { return fit_; }
    FontLibrary* fonts() const { return fonts_; }
    std::string defaultFont() const {
        return defaultFont_ != nullptr ? *defaultFont_ : std::string();
    }
    // The canvas's sprite sets by name; nullptr when there is none of that name.
    using SpriteSetLookup = std::function<const SpriteSet*(const std::string&)>;
    void SetSpriteSets(SpriteSetLookup lookup) { spriteSets_ = std::move(lookup); }
    const SpriteSet* FindSpriteSet(const std::string& name) const {
        return spriteSets_ ? spriteSets_(name) : nullptr;
    }
    DrawListWriter& writer() { return writer_; }
    // A rectangle of the current command in pixels (top-left origin): corners (x0, y0) top-left
    // and (x1, y1) bottom-right, with the image's uv at those corners.
    void PixelQuad(float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1,
                   const std::uint8_t rgba[4]);

private:
    DrawListWriter& writer_;
    const CanvasFit& fit_;
    FontLibrary* fonts_;
    const std::string* defaultFont_;
    SpriteSetLookup spriteSets_;
};

class Graphic : public Component {
public:
    Color color = Color::white();
    // Whether a touch on it goes to the UI (controls always take theirs; a panel can set this
    // to keep touches off what lies beneath it).
    bool raycastTarget = false;
    // Set by a control to show its state (pressed, not interactable); multiplies `color`.
    Color stateTint = Color::white();

    Color DrawColor() const {
        return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
                color.a * stateTint.a};
    }
    // Appends this graphic's commands; `rect` is where it shows on the canvas.
    virtual void Paint(UiPainter& painter, const UiRect& rect) = 0;
};

}  // namespace engine
