// Text layout in whole pixels: glyphs from the face's atlas, inline sprites beside them.
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.h"

namespace engine {
namespace {

// Lays text out into lines of glyphs and inline sprites, then writes them as quads. Paint first
// walks all runs, giving each item a pen position on its line, and only then aligns the block and
// emits the sprites, followed by the glyphs. The two phases must stay apart: asking the face for a
// glyph can grow its atlas, which would spoil texture coordinates already written. Items only
// point at glyphs and sprites, and are used within the same Paint.
struct Item {
    const GlyphInfo* glyph = nullptr;  // a character, or
    const Sprite* sprite = nullptr;    // an inline sprite
    float x = 0;                       // pen position from the line's start, pixels
    float width = 0;                   // sprite width
};

struct Line {
    std::vector<Item> items;
    float width = 0;
};

}  // namespace

// Paint hands in a vector still holding the previous label's runs, so an override has to replace
// the contents, not append.
void Label::Runs(std::vector<TextRun>& out) const {
    out.assign(1, TextRun{TextRun::Kind::Text, text, -1});
}

// With nullptr, Paint also leaves no gap: the pen does not move.
const Sprite* Label::RunSprite(const UiPainter&, int) const {
    return nullptr;
}

void Label::Paint(UiPainter& painter, const UiRect& rect) {
    if (text.empty() || painter.fonts() == nullptr) return;
    const Color c = DrawColor();
    DrawListWriter& w = painter.writer();
    if (c.a <= 0 && !w.keepHidden()) return;
    Font* f = painter.fonts()->Get(font.empty() ? painter.defaultFont() : font);
    if (f == nullptr) return;
    const CanvasFit& fit = painter.fit();
    // The size is rounded after scaling: 48 at a canvas scale of 0.7 is 33.6, so the 34 pixel face
    // is used.
    FontFace& face = f->Face(static_cast<int>(std::lround(fontSize * fit.scale)));

    // Kept per thread to reuse their storage; a Paint started from Runs or RunSprite would
    // overwrite them.
    thread_local std::vector<TextRun> runs;
    thread_local std::vector<Line> lines;
    Runs(runs);
    lines.assign(1, Line{});
    const float spriteHeight = std::round(face.ascent());
    char32_t previous = 0;
    for (const TextRun& run : runs) {
        if (run.kind == TextRun::Kind::Sprite) {
            // No kerning across a sprite: the next character starts a new pair.
            previous = 0;
            const Sprite* s = RunSprite(painter, run.sprite);
            if (s == nullptr || s->pixelWidth <= 0 || s->pixelHeight <= 0) continue;
            // As tall as the ascent, with the aspect kept: a 64x32 sprite at ascent 20 is 40 wide.
            const float sw = std::round(spriteHeight * static_cast<float>(s->pixelWidth) /
                                        static_cast<float>(s->pixelHeight));
            Line& line = lines.back();
            line.items.push_back({nullptr, s, line.width, sw});
            line.width += sw;
            continue;
        }
        // NextCodepoint moves `at` forward, so the loop has no step of its own.
        for (std::size_t at = 0; at < run.text.size();) {
            const char32_t ch = NextCodepoint(run.text, at);
            if (ch == '\n') {
                lines.emplace_back();
                previous = 0;
                continue;
            }
            // Skipped without touching `previous`, so "\r\n" breaks the line once.
            if (ch == '\r') continue;
            Line& line = lines.back();
            // Added before the item is stored, so it shifts this glyph and all that follow on the
            // line.
            if (previous != 0) line.width += face.Kerning(previous, ch);
            const GlyphInfo& g = face.Glyph(ch);
            line.items.push_back({&g, nullptr, line.width, 0});
            line.width += g.advance;
            previous = ch;
        }
    }

    // Whole pixels from here on, so every glyph lands on the pixel grid it was rasterised for.
    const Vector2 tl = fit.ToPixels({rect.x, rect.yMax()});
    const Vector2 br = fit.ToPixels({rect.xMax(), rect.y});
    const float lineHeight = std::round(face.lineHeight());
    // The line gap counts between lines but not after the last: three lines of height 30 with
    // ascent plus descent 25 make 85. A trailing '\n' adds an empty line here.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) +
                              std::round(face.ascent() + face.descent());
    float top = tl.y;
    if (verticalAlign == TextVerticalAlign::Middle) top = (tl.y + br.y - blockHeight) / 2;
    if (verticalAlign == TextVerticalAlign::Bottom) top = br.y - blockHeight;
    const float firstBaseline = std::round(top + face.ascent());

    std::uint8_t rgba[4];
    ColorBytes(c, rgba);
    // A 33 pixel line centred in 0..100 would start at 33.5; rounding puts it at 34.
    auto lineStart = [&](const Line& line) {
        float x = tl.x;
        if (align == TextAlign::Center) x = (tl.x + br.x - line.width) / 2;
        if (align == TextAlign::Right) x = br.x - line.width;
        return std::round(x);
    };

    // The sprites, one command each (the renderer batches neighbours of one image).
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float baseline = firstBaseline + lineHeight * static_cast<float>(li);
        const float x0 = lineStart(lines[li]);
        for (const Item& it : lines[li].items) {
            if (it.sprite == nullptr) continue;
            // Rounded from the exact pen position for each item, so rounding errors do not add up
            // along the line.
            const float x = x0 + std::round(it.x);
            w.Begin(it.sprite->name);
            painter.PixelQuad(x, baseline - spriteHeight, x + it.width, baseline, {0, 0}, {1, 1},
                              rgba);
            w.End(std::max(it.width, spriteHeight));
        }
    }

    // Then every glyph in one command over the atlas, as it stands once all are rasterised.
    const float aw = static_cast<float>(face.atlasWidth());
    const float ah = static_cast<float>(face.atlasHeight());
    w.Begin(face.atlasName());
    bool any = false;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const float baseline = firstBaseline + lineHeight * static_cast<float>(li);
        const float x0 = lineStart(lines[li]);
        for (const Item& it : lines[li].items) {
            // Glyphs without ink have already moved the pen by their advance; they just need no
            // quad.
            if (it.glyph == nullptr || !it.glyph->ink) continue;
            const GlyphInfo& g = *it.glyph;
            const float x = x0 + std::round(it.x) + static_cast<float>(g.x0);
            const float y = baseline + static_cast<float>(g.y0);
            const float gw = static_cast<float>(g.x1 - g.x0), gh = static_cast<float>(g.y1 - g.y0);
            painter.PixelQuad(
                x, y, x + gw, y + gh,
                {static_cast<float>(g.atlasX) / aw, static_cast<float>(g.atlasY) / ah},
                {static_cast<float>(g.atlasX) / aw + gw / aw,
                 static_cast<float>(g.atlasY) / ah + gh / ah},
                rgba);
            any = true;
        }
    }
    // The atlas image is attached only when some quad samples it.
    if (any) w.list().AddGenerated(face.atlasName(), face.atlas());
    w.End(std::max(aw, ah), face.atlas()->version);
}

}  // namespace engine
