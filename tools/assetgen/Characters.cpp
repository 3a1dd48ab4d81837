// The five board characters: round friendly mascots, each with its own colour and head piece.
#include <cmath>

#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Sprites.h"

namespace assetgen {
namespace {

// Paints a 200 x 200 character from the back to the front, each fill covering the ones before it.
// RenderCharacter picks colour and shape by index and draws the head piece, Body adds shadow,
// outline and shading, and Face goes on last. Outlines come from filling a shape grown by 4 px in
// a dark tone and then the shape itself, so the order of each such pair matters.
const Color kWhite{1, 1, 1, 1};

void Face(Image& img, Vec2 c, const Palette& pal) {
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 eye = c + Vec2{side * 24, -8};
        img.Fill(Ellipse(eye, {8.5f, 11}), pal.ink);
        img.Fill(Circle(eye + Vec2{2.5f, -4}, 3.2f), kWhite);
        img.Fill(Circle(eye + Vec2{-2.5f, 4}, 1.4f), WithAlpha(kWhite, 0.7f));
        img.Fill(Ellipse(c + Vec2{side * 42, 12}, {11, 6.5f}), WithAlpha(pal.blush, 0.55f), 4.0f);
    }
    const Vec2 m = c + Vec2{0, 4};
    const float r = 12.0f;
    const float cut = 4.0f;
    Sdf smile = Intersect(Ring(m, r, 2.8f), HalfPlane(m + Vec2{0, cut}, {0, -1}));
    // The ring is cut 4 px off its centre, so the arc ends at x = sqrt(144 - 16), about 11.3 px to
    // each side; the two circles round off those ends.
    const float end = std::sqrt(r * r - cut * cut);
    smile = Union(smile, Circle(m + Vec2{-end, cut}, 2.8f));
    smile = Union(smile, Circle(m + Vec2{end, cut}, 2.8f));
    img.Fill(smile, pal.ink);
}

// Outline, body with a soft top light, and the ground shadow.
void Body(Image& img, const Sdf& body, Color color) {
    img.Fill(Ellipse({100, 186}, {58, 8}), WithAlpha(Hex("#2e3550"), 0.22f), 6.0f);
    img.Fill(Grow(body, 4), Darken(color, 0.4f));
    img.Fill(body, Linear({0, 40}, Lighten(color, 0.25f), {0, 180}, color));
    // The body minus a copy of itself lifted by 6 px leaves a thin crescent along the bottom edge,
    // which becomes the shade.
    img.Fill(Subtract(body, Move(body, {0, -6})), WithAlpha(Darken(color, 0.25f), 0.5f), 3.0f);
}

}  // namespace

Image RenderCharacter(int index) {
    const Palette& pal = Colors();
    // The colour wraps by the palette's size and the shape by kCharacterCount, so the two counts
    // must match for each shape to keep its own colour.
    const Color color = pal.characters[static_cast<size_t>(index) % pal.characters.size()];
    const Color outline = Darken(color, 0.4f);
    Image img(200, 200);
    // The highlight and the face below both hang on this point, so a case that moves it moves them
    // together.
    Vec2 face{100, 116};
    switch (index % kCharacterCount) {
        case 0: {  // a plug with two brass prongs
            for (float x : {78.0f, 122.0f}) {
                const Sdf prong = RoundBox({x, 38}, {8, 18}, 6);
                img.Fill(Grow(prong, 4), Darken(pal.plugShade, 0.3f));
                img.Fill(prong, Linear({x - 8, 0}, pal.plugLight, {x + 8, 0}, pal.plug));
            }
            const Sdf body = RoundBox({100, 116}, {70, 64}, 40);
            Body(img, body, color);
            break;
        }
        case 1: {  // a socket robot with an antenna
            // One segment filled at 7 and then at 3 leaves a 4 px rim, as Grow does elsewhere.
            img.Fill(Capsule({100, 52}, {100, 22}, 7), outline);
            img.Fill(Capsule({100, 52}, {100, 22}, 3), Lighten(outline, 0.3f));
            const Sdf body = RoundBox({100, 116}, {70, 62}, 28);
            Body(img, body, color);
            img.Fill(Circle({100, 20}, 14), outline);
            img.Fill(Circle({100, 20}, 10), Radial({96, 16}, 12, kWhite, pal.plug));
            break;
        }
        case 2: {  // a soft blob with cat ears
            const Sdf earL = Grow(Polygon({{40, 84}, {52, 26}, {92, 62}}), 5);
            const Sdf earR = Grow(Polygon({{160, 84}, {148, 26}, {108, 62}}), 5);
            // Ears and body blend into one shape, so Body outlines them together with no seam
            // between them.
            const Sdf body = SmoothUnion(Ellipse({100, 120}, {76, 62}), Union(earL, earR), 10);
            Body(img, body, color);
            img.Fill(Polygon({{56, 68}, {58, 42}, {78, 60}}),
                     WithAlpha(Lighten(color, 0.55f), 0.9f), 1.0f);
            img.Fill(Polygon({{144, 68}, {142, 42}, {122, 60}}),
                     WithAlpha(Lighten(color, 0.55f), 0.9f), 1.0f);
            face = {100, 122};
            break;
        }
        case 3: {  // a sprout on a round head
            const Color leaf = Hex("#5fae57");
            const Sdf leaves = Union(Turn(Ellipse({80, 30}, {18, 9}), {80, 30}, 0.45f),
                                     Turn(Ellipse({120, 30}, {18, 9}), {120, 30}, -0.45f));
            const Sdf stem = Capsule({100, 56}, {100, 34}, 3.5f);
            // Stem and leaves share one outline, filled before both, so no dark line crosses where
            // they meet.
            img.Fill(Grow(Union(leaves, stem), 4), Darken(leaf, 0.4f));
            img.Fill(stem, leaf);
            img.Fill(leaves, Linear({0, 18}, Lighten(leaf, 0.3f), {0, 42}, leaf));
            Body(img, Circle({100, 118}, 70), color);
            break;
        }
        default: {  // a crowned moon-round friend
            const Sdf crown = Grow(
                Polygon({{66, 62}, {68, 28}, {84, 46}, {100, 18}, {116, 46}, {132, 28}, {134, 62}}),
                2);
            img.Fill(Grow(crown, 4), Darken(pal.plugShade, 0.3f));
            img.Fill(crown, Linear({0, 20}, pal.plugLight, {0, 62}, pal.plug));
            // The body's top at y 56 overlaps the crown's base at y 62, so it must come after the
            // crown to hide it.
            Body(img, Ellipse({100, 120}, {74, 64}), color);
            img.Fill(Circle({100, 40}, 5), Hex("#ff8fa3"));
            break;
        }
    }
    img.Fill(Ellipse(face + Vec2{-34, -46}, {16, 9}), WithAlpha(kWhite, 0.35f), 4.0f);
    Face(img, face, pal);
    return img;
}

}  // namespace assetgen
