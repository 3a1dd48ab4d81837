// Plain text in a rectangle: font, size, colour and alignment; lines break at '\n' only.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

class Label : public Graphic {
public:
    std::string text;     // UTF-8
    std::string font;     // a font of the canvas's library by name; empty: the canvas's default
    float fontSize = 48;  // the em size, canvas units (drawn at this times the canvas scale, in
                          // whole pixels, rasterised at that size)
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;

    void Paint(UiPainter& painter, const UiRect& rect) override;

protected:
    // What to draw; a plain label is its text.
    virtual void Runs(std::vector<TextRun>& out) const;
    // The image of an inline sprite; nullptr: nothing is drawn for it.
    virtual const Sprite* RunSprite(const UiPainter& painter, int index) const;
};

}  // namespace engine
