// Images: one quad, or nine for a sliced sprite.
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::Paint(UiPainter& painter, const UiRect& rect) {
    const Color c = DrawColor();
    DrawListWriter& w = painter.writer();
    if (c.a <= 0 && !w.keepHidden()) return;
    if (rect.width <= 0 || rect.height <= 0) return;
    std::uint8_t rgba[4];
    ColorBytes(c, rgba);
    const CanvasFit& fit = painter.fit();
    const Vector2 tl = fit.ToPixels({rect.x, rect.yMax()});
    const Vector2 br = fit.ToPixels({rect.xMax(), rect.y});
    w.Begin(sprite.name);
    const bool sliced =
        !sprite.empty() && !border.empty() && sprite.pixelWidth > 0 && sprite.pixelHeight > 0;
    if (!sliced) {
        painter.PixelQuad(tl.x, tl.y, br.x, br.y, {0, 0}, {1, 1}, rgba);
        w.End(std::max(br.x - tl.x, br.y - tl.y));
        return;
    }
    // Border widths on the screen, shrunk together where the rectangle is too small for them.
    const float k = fit.scale * borderScale;
    float l = border.left * k, r = border.right * k, t = border.top * k, b = border.bottom * k;
    const float pw = br.x - tl.x, ph = br.y - tl.y;
    if (l + r > pw && l + r > 0) {
        const float f = pw / (l + r);
        l *= f;
        r *= f;
    }
    if (t + b > ph && t + b > 0) {
        const float f = ph / (t + b);
        t *= f;
        b *= f;
    }
    const float sw = static_cast<float>(sprite.pixelWidth),
                sh = static_cast<float>(sprite.pixelHeight);
    // Slice edges on whole pixels: at a fractional canvas scale, neighbouring slices would both
    // half-cover the pixel column between them and leave a seam.
    const float xs[4] = {std::round(tl.x), std::round(tl.x + l), std::round(br.x - r),
                         std::round(br.x)};
    const float ys[4] = {std::round(tl.y), std::round(tl.y + t), std::round(br.y - b),
                         std::round(br.y)};
    const float us[4] = {0, border.left / sw, 1 - border.right / sw, 1};
    const float vs[4] = {0, border.top / sh, 1 - border.bottom / sh, 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            painter.PixelQuad(xs[col], ys[row], xs[col + 1], ys[row + 1], {us[col], vs[row]},
                              {us[col + 1], vs[row + 1]}, rgba);
        }
    }
    // Loaded at the size its corners are drawn at.
    w.End(std::max(sw, sh) * k);
}

}  // namespace engine
