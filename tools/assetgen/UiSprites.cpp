// The screens' sprites: cards, buttons, icons, hint marks, switches, level entries, the title
// banner, the win ribbon and glow, and the digits of the level number.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Sprites.h"

namespace assetgen {
namespace {

// Draws the interface sprites from distance functions instead of image files. A shape is a
// function from a point to a distance, negative inside; strokes start as centrelines built by
// Lines, Arc and Bezier, and Stroke gives them width. Each Render function makes a canvas and
// fills shapes from back to front, so the order of its Fill calls decides what covers what.
// Raised, TopFace and UpperRim give buttons, level entries and badges one common look, lit from
// above. UiSprites pairs sprite names with these functions, and nothing is drawn until a caller
// runs one.
constexpr float kPi = 3.14159265f;
const Color kBlack{0.08f, 0.09f, 0.16f, 1};
const Color kWhite{1, 1, 1, 1};

using Path = std::vector<Vec2>;
// Unsigned distance to a centreline; a stroke is the centreline grown by its half width.
using Skeleton = std::function<float(Vec2)>;

// Projects p onto the line through a and b and clamps to the segment: for a (0,0), b (10,0) and p
// (13,4), t is cut from 1.3 to 1 and the distance is 5. The 1e-6 floor covers a segment of no
// length, which then counts as the point a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return Length(p - (a + ab * t));
}

// The closure owns its points, so it can outlive the caller's lists. Separate paths are not joined
// to each other, and a path of one point adds nothing, since segments start at the second point.
Skeleton Lines(std::vector<Path> paths) {
    return [paths = std::move(paths)](Vec2 p) {
        float best = 1e9f;
        for (const Path& path : paths) {
            for (size_t i = 1; i < path.size(); ++i)
                best = std::min(best, SegmentDistance(p, path[i - 1], path[i]));
        }
        return best;
    };
}

Sdf Stroke(const Skeleton& skeleton, float halfWidth) {
    return [=](Vec2 p) { return skeleton(p) - halfWidth; };
}

// Degrees, y down: 0 is right, 90 is down, 270 is up.
Path Arc(Vec2 centre, Vec2 radii, float fromDegrees, float toDegrees) {
    // About one segment per four degrees and at least eight: a 295 degree sweep gets 73. The end
    // may be smaller than the start, which runs the arc anticlockwise on screen.
    const int steps = std::max(8, static_cast<int>(std::abs(toDegrees - fromDegrees) / 4.0f));
    Path out;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float a = (fromDegrees + (toDegrees - fromDegrees) * t) * kPi / 180.0f;
        out.push_back(centre + Vec2{std::cos(a) * radii.x, std::sin(a) * radii.y});
    }
    return out;
}

// A quadratic curve as 33 points. It starts at a and ends at b exactly, but is only pulled towards
// control: with ends at y 200 and control at y 300, the middle reaches y 250.
Path Bezier(Vec2 a, Vec2 control, Vec2 b) {
    Path out;
    constexpr int kSteps = 32;
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const float u = 1.0f - t;
        out.push_back(a * (u * u) + control * (2 * u * t) + b * (t * t));
    }
    return out;
}

// What the shape shares with a copy of itself moved up, which is the shape without its lowest `by`
// pixels. A lip painted beforehand stays visible there: a body from y 8 to 112 with a lip of 8
// gets a face ending at y 104.
Sdf TopFace(const Sdf& shape, float by) {
    return Intersect(shape, Move(shape, {0, -by}));
}

// What a copy moved down leaves uncovered: a band `by` pixels high along the top that thins to
// nothing where the sides run vertical.
Sdf UpperRim(const Sdf& shape, float by) {
    return Subtract(shape, Move(shape, {0, by}));
}

// A shape standing `lip` pixels proud of the screen: soft shadow, darker lip below the face,
// the face in a top-lit gradient and a thin highlight along its upper edge.
void Raised(Image& img, const Sdf& shape, Color face, Color lip, float height, float shadow,
            float top, float bottom) {
    // The layers depend on this order. The lip fills the whole shape and the face then covers all
    // but its bottom, so swapping them would hide the face. The highlight is cut to the face to
    // keep it off the lip. `top` and `bottom` are canvas rows for the gradient, so they must
    // follow the shape's position.
    img.Fill(Move(shape, {0, 3}), WithAlpha(kBlack, shadow), height);
    img.Fill(shape, lip);
    const Sdf topFace = TopFace(shape, height);
    img.Fill(topFace, Linear({0, top}, Lighten(face, 0.25f), {0, bottom}, face));
    img.Fill(Intersect(UpperRim(shape, 2.5f), topFace), WithAlpha(kWhite, 0.55f));
}

// ---- cards and buttons -------------------------------------------------------------------

Image RenderPanel() {
    const Palette& pal = Colors();
    Image img(192, 192);
    // Corners and lip end inside the 64 px border so the middle stretches plainly.
    const Sdf card = RoundBox({96, 94}, {82, 80}, 36);
    img.Fill(Move(card, {0, 8}), WithAlpha(kBlack, 0.20f), 22.0f);
    img.Fill(card, pal.boardEdge);
    const Sdf face = TopFace(card, 8);
    // The gradient ends at y 56, above the 64 px border line, which leaves the part that stretches
    // in one flat cream.
    img.Fill(face, Linear({0, 12}, kWhite, {0, 56}, pal.cream));
    img.Fill(Intersect(UpperRim(card, 3.0f), face), WithAlpha(kWhite, 0.9f));
    return img;
}

// Buttons are near-white so the game's tint gives their colour; the lip is a grey the tint
// darkens into a shade of the same colour.
const Color kButtonFace = Hex("#f1f3f6");
const Color kButtonLip = Hex("#a9b1be");

Image RenderButton() {
    Image img(192, 120);
    // Corners and lip end inside the 56 px border so the middle stretches plainly.
    const Sdf body = RoundBox({96, 60}, {90, 52}, 40);
    // The face's lower corners begin at y 64, exactly where the bottom 56 px border starts, and
    // the gradient is done by y 48. A larger radius or lip would push a curve into the stretched
    // middle.
    Raised(img, body, kButtonFace, kButtonLip, 8.0f, 0.25f, 8, 48);
    // A soft gloss on the upper half of the face.
    const Sdf gloss = RoundBox({96, 30}, {70, 14}, 14);
    img.Fill(gloss, WithAlpha(kWhite, 0.55f), 6.0f);
    return img;
}

Image RenderRoundButton() {
    Image img(128, 128);
    const Sdf body = Circle({64, 62}, 56);
    Raised(img, body, kButtonFace, kButtonLip, 9.0f, 0.25f, 6, 110);
    img.Fill(Ellipse({64, 34}, {30, 14}), WithAlpha(kWhite, 0.55f), 6.0f);
    return img;
}

Image RenderToast() {
    const Palette& pal = Colors();
    Image img(192, 96);
    const Sdf card = RoundBox({96, 45}, {88, 38}, 30);
    img.Fill(Move(card, {0, 4}), WithAlpha(kBlack, 0.22f), 12.0f);
    img.Fill(card, WithAlpha(Darken(pal.ink, 0.15f), 0.86f));
    // The card minus a copy shrunk by 2 px leaves a faint line just inside the edge.
    img.Fill(Subtract(Grow(card, 0), Grow(card, -2.0f)), WithAlpha(kWhite, 0.10f));
    return img;
}

// ---- icons: one dark slate, flat, so any tint reads --------------------------------------

constexpr float kIconStroke = 6.5f;

// The shared canvas and colour for the icons. Parts arrive already joined into one shape and are
// painted in a single Fill, so overlaps leave no seams; coordinates are those of the 96 px square.
Image Icon(const Sdf& shape) {
    Image img(96, 96);
    img.Fill(shape, Colors().ink, 1.2f);
    return img;
}

Image RenderIconHome() {
    const Sdf roof = Stroke(Lines({{{16, 46}, {48, 18}, {80, 46}}}), kIconStroke);
    // The door reaches y 83 while the walls end at y 78, so it is open at the bottom instead of
    // leaving a strip beneath it.
    const Sdf body = Subtract(RoundBox({48, 58}, {23, 20}, 6), RoundBox({48, 70}, {7.5f, 13}, 4));
    // The walls are cut with the roof's own line made 4 px wider on each side, which leaves a
    // clear gap between roof and walls.
    return Icon(Union(
        roof, Subtract(body, Stroke(Lines({{{16, 46}, {48, 18}, {80, 46}}}), kIconStroke + 4))));
}

Image RenderIconSettings() {
    const Vec2 c{48, 48};
    Sdf gear = Circle(c, 27);
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 8;
        // Each tooth is placed above the centre and turned in steps of 45 degrees. It spans 25 to
        // 43 px from the centre, so it starts 2 px inside the 27 px disc and the smooth union
        // rounds the joint.
        gear = SmoothUnion(gear, Turn(RoundBox(c + Vec2{0, -34}, {7.5f, 9}, 3.5f), c, a), 3);
    }
    return Icon(Subtract(gear, Circle(c, 12)));
}

Image RenderIconClose() {
    // Two separate paths; a single one would also draw a line joining the two strokes.
    return Icon(Stroke(Lines({{{24, 24}, {72, 72}}, {{72, 24}, {24, 72}}}), 8));
}

Image RenderIconReset() {
    // Nearly a full turn, open at the upper right, the arrowhead at the top pointing on round.
    const Vec2 c{48, 50};
    // The falling angle runs from just left of the top down the left side, under and up the right
    // to 35 degrees above horizontal. That leaves a 65 degree gap for the arrowhead, whose base
    // covers the arc's start.
    const Sdf arc = Stroke(Lines({Arc(c, {26, 26}, -100, -395)}), kIconStroke);
    const Vec2 top = c + Vec2{-2, -26};
    const Sdf head =
        Grow(Polygon({top + Vec2{18, 0}, top + Vec2{0, -14}, top + Vec2{0, 14}}), 2.5f);
    return Icon(Union(arc, head));
}

Image RenderIconSound() {
    const Sdf box = RoundBox({24, 48}, {9, 12}, 3);
    const Sdf cone = Grow(Polygon({{26, 38}, {46, 20}, {46, 76}, {26, 58}}), 3);
    const Sdf waves =
        Stroke(Lines({Arc({50, 48}, {14, 14}, -50, 50), Arc({50, 48}, {28, 28}, -48, 48)}), 4.5f);
    return Icon(Union(Union(box, cone), waves));
}

Image RenderIconMusic() {
    // Two beamed notes.
    const Sdf heads = Union(Turn(Ellipse({30, 70}, {12, 9}), {30, 70}, -0.35f),
                            Turn(Ellipse({68, 62}, {12, 9}), {68, 62}, -0.35f));
    const Sdf stems = Stroke(Lines({{{39, 68}, {39, 24}}, {{77, 60}, {77, 16}}}), 4);
    const Sdf beam = Grow(Polygon({{39, 20}, {77, 12}, {77, 24}, {39, 32}}), 1.5f);
    return Icon(Union(Union(heads, stems), beam));
}

// The three padlock parts share one anchor and scale so that they fit together wherever they are
// drawn, both in the flat icon and in the coloured level lock. The anchor is not the body's
// middle, which lies 12 units below it.
Sdf PadlockBody(Vec2 c, float scale) {
    return RoundBox(c + Vec2{0, 12 * scale}, Vec2{28, 22} * scale, 8 * scale);
}

Sdf PadlockShackle(Vec2 c, float scale) {
    const Vec2 top = c + Vec2{0, -8 * scale};
    // The legs run down to 6 units below the anchor while the body starts 10 above it, so the body
    // hides their ends. The sweep from 180 to 360 passes over the top because y points down.
    return Stroke(Lines({{top + Vec2{-17 * scale, 14 * scale}, top + Vec2{-17 * scale, 0}},
                         Arc(top, Vec2{17, 17} * scale, 180, 360),
                         {top + Vec2{17 * scale, 0}, top + Vec2{17 * scale, 14 * scale}}}),
                  6.5f * scale);
}

Sdf Keyhole(Vec2 c, float scale) {
    return Union(Circle(c + Vec2{0, 8 * scale}, 6 * scale),
                 Stroke(Lines({{c + Vec2{0, 10 * scale}, c + Vec2{0, 22 * scale}}}), 3 * scale));
}

Image RenderIconLock() {
    const Vec2 c{48, 46};
    // The keyhole is cut from the body before the union, so it is a real hole that shows whatever
    // lies behind the icon.
    return Icon(Union(PadlockShackle(c, 1), Subtract(PadlockBody(c, 1), Keyhole(c, 1))));
}

Image RenderIconHint() {
    const Sdf bulb = SmoothUnion(Circle({48, 38}, 24), RoundBox({48, 60}, {12, 8}, 3), 10);
    const Sdf shine = Stroke(Lines({Arc({48, 38}, {14, 14}, 200, 260)}), 3.5f);
    const Sdf base =
        Union(RoundBox({48, 74}, {13, 3.5f}, 3.5f), RoundBox({48, 83}, {9, 3.5f}, 3.5f));
    return Icon(Union(Subtract(bulb, shine), base));
}

Image RenderIconUndo() {
    // The half turn from 90 to -90 goes round the right side, from y 74 to y 32, where the two
    // straight paths meet its ends. The upper one runs left into the arrowhead.
    const Sdf curve = Stroke(
        Lines({{{40, 74}, {56, 74}}, Arc({56, 53}, {21, 21}, 90, -90), {{56, 32}, {32, 32}}}),
        kIconStroke);
    const Sdf head = Grow(Polygon({{14, 32}, {36, 14}, {36, 50}}), 2.5f);
    return Icon(Union(curve, head));
}

Image RenderIconNext() {
    // The shaft stops at x 62, well inside the arrowhead, so its round end cannot show beyond the
    // tip.
    const Sdf shaft = Stroke(Lines({{{18, 48}, {62, 48}}}), kIconStroke);
    const Sdf head = Grow(Polygon({{80, 48}, {52, 24}, {52, 72}}), 3);
    return Icon(Union(shaft, head));
}

// ---- switches ----------------------------------------------------------------------------

Image RenderSwitch(bool on) {
    const Palette& pal = Colors();
    Image img(160, 88);
    const Sdf track = RoundBox({80, 44}, {72, 34}, 34);
    const Color colour = on ? pal.fresh : pal.muted;
    img.Fill(Move(track, {0, 2}), WithAlpha(kWhite, 0.6f), 3.0f);
    // Darker above and lighter below, the reverse of Raised, so the track reads as sunk.
    img.Fill(track, Linear({0, 10}, Darken(colour, 0.12f), {0, 78}, Lighten(colour, 0.1f)));
    // The track is sunk: shade inside its upper edge.
    img.Fill(Subtract(track, Move(track, {0, 6})), WithAlpha(kBlack, 0.18f), 5.0f);
    // The two positions mirror each other about x 80. With a radius of 28 the knob stops 10 px
    // short of the track's end on either side.
    const Vec2 knob{on ? 114.0f : 46.0f, 42};
    img.Fill(Circle(knob + Vec2{0, 4}, 28), WithAlpha(kBlack, 0.28f), 8.0f);
    img.Fill(Circle(knob + Vec2{0, 2}, 28), Hex("#d6dbe3"));
    img.Fill(Circle(knob, 28), Radial(knob - Vec2{8, 12}, 44, kWhite, Hex("#eef0f4")));
    img.Fill(Intersect(UpperRim(Circle(knob, 28), 2), Circle(knob, 28)), WithAlpha(kWhite, 0.9f));
    return img;
}

// ---- level entries -----------------------------------------------------------------------

Sdf EntryTile() {
    return RoundBox({100, 96}, {80, 80}, 40);
}

// The brightest of the piece colours, for the entry to play next.
Color BrightPieceColor() {
    Color best = PieceColor(0);
    float bestLuma = -1;
    for (int i = 0; i < 21; ++i) {
        const Color c = PieceColor(i);
        // Weights the channels by how bright they look, green most and blue least. Only indices 0
        // to 20 are compared, and on a tie the lower index stays.
        const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        if (luma > bestLuma) {
            bestLuma = luma;
            best = c;
        }
    }
    return best;
}

void EntryFace(Image& img, Color face) {
    const Sdf tile = EntryTile();
    Raised(img, tile, face, Darken(face, 0.28f), 12.0f, 0.25f, 16, 160);
}

Image RenderLevelWon() {
    const Palette& pal = Colors();
    Image img(200, 200);
    const Color sand = Mix(pal.plug, pal.plugLight, 0.35f);
    EntryFace(img, sand);
    // A small star low on the face; the number goes above it.
    const Vec2 c{100, 149};
    img.Fill(Move(Star(c, 12, 5.2f, 5), {0, 2}), WithAlpha(pal.plugShade, 0.8f), 1.5f);
    img.Fill(Star(c, 12, 5.2f, 5), Linear({0, 137}, kWhite, {0, 161}, pal.cream), 1.2f);
    return img;
}

Image RenderLevelCurrent() {
    const Palette& pal = Colors();
    Image img(200, 200);
    const Sdf tile = EntryTile();
    const Color bright = BrightPieceColor();
    // Moving the tile down 4 px centres the halo on the 200 px canvas: grown by 12, it keeps 8 px
    // clear on all four sides. Halo and rings go in before the tile so that the tile lies on top.
    const Sdf outer = Move(tile, {0, 4});
    img.Fill(Grow(outer, 12), WithAlpha(pal.glow, 0.95f), 14.0f);
    img.Fill(Subtract(Grow(outer, 8), Grow(outer, 3)), kWhite, 1.2f);
    img.Fill(Subtract(Grow(outer, 9.5f), Grow(outer, 8)), WithAlpha(pal.plugShade, 0.5f), 1.2f);
    EntryFace(img, bright);
    return img;
}

Image RenderLevelLocked() {
    const Palette& pal = Colors();
    Image img(200, 200);
    // No lip here: the flat tile sits 4 px lower than the raised ones and gets its shade inside
    // the upper edge, like a pressed key.
    const Sdf tile = Move(EntryTile(), {0, 4});
    img.Fill(Move(tile, {0, 3}), WithAlpha(kBlack, 0.12f), 6.0f);
    img.Fill(tile, Linear({0, 20}, Lighten(pal.wall, 0.05f), {0, 180}, Darken(pal.wall, 0.05f)));
    img.Fill(Subtract(tile, Move(tile, {0, 4})), WithAlpha(kBlack, 0.10f), 3.0f);
    return img;
}

Image RenderLevelLight() {
    Image img(280, 280);
    const Vec2 c{140, 140};
    const Paint glow = [c](Vec2 p) {
        const float t = std::clamp(Length(p - c) / 138.0f, 0.0f, 1.0f);
        // A smooth falloff, squared to draw the light in towards the middle: halfway out s is 0.5
        // and the opacity about 0.24. It reaches zero at 138 px, inside the 139 px disc, so the
        // disc shows no edge.
        const float s = 1.0f - t * t * (3 - 2 * t);
        return WithAlpha(kWhite, 0.95f * s * s);
    };
    img.Fill(Circle(c, 139), glow, 1.0f);
    return img;
}

Image RenderLevelLock() {
    const Palette& pal = Colors();
    Image img(96, 96);
    const Vec2 c{48, 44};
    const Sdf shackle = PadlockShackle(c, 1);
    const Sdf body = PadlockBody(c, 1);
    img.Fill(Move(Union(shackle, body), {0, 4}), WithAlpha(kBlack, 0.30f), 6.0f);
    // Each part is drawn 2 px larger in ink first, which leaves an outline. The body follows the
    // shackle so that it covers the legs.
    img.Fill(Grow(shackle, 2), pal.ink);
    img.Fill(shackle, Linear({0, 12}, Hex("#f4f6fa"), {0, 50}, Hex("#aab3c2")));
    img.Fill(Grow(body, 2), pal.ink);
    img.Fill(body, pal.plugShade);
    const Sdf face = TopFace(body, 5);
    img.Fill(face, Linear({0, 36}, pal.plugLight, {0, 74}, pal.plug));
    img.Fill(Intersect(UpperRim(body, 2), face), WithAlpha(kWhite, 0.7f));
    // Raised by 2 px and slightly smaller, because the lip takes the lowest 5 px and the keyhole
    // has to look centred on the face.
    img.Fill(Keyhole(c - Vec2{0, 2}, 0.9f), pal.ink);
    return img;
}

// ---- the title banner --------------------------------------------------------------------

Image RenderTitle() {
    const Palette& pal = Colors();
    Image img(900, 260);
    const Color ribbon = pal.characters[1];
    const Color fold = Darken(ribbon, 0.45f);
    const Color tail = Darken(ribbon, 0.22f);
    // Tails behind the band, notched at their outer ends, each with a dark fold.
    for (int side = 0; side < 2; ++side) {
        // Draws the right side from the left side's numbers: x 24 becomes 876.
        auto x = [side](float v) { return side == 0 ? v : 900.0f - v; };
        const Sdf tailShape =
            Polygon({{x(24), 92}, {x(170), 92}, {x(170), 196}, {x(24), 196}, {x(64), 144}});
        img.Fill(Move(tailShape, {0, 6}), WithAlpha(kBlack, 0.18f), 12.0f);
        img.Fill(tailShape, Linear({0, 92}, Lighten(tail, 0.08f), {0, 196}, tail));
        // This triangle hangs below the tail's inner end, and the band painted later covers its
        // upper part, so the ribbon seems to fold behind it.
        img.Fill(Polygon({{x(130), 196}, {x(170), 196}, {x(170), 214}}), fold);
    }
    // The band itself: a raised strip whose middle stays plain for the name.
    const Sdf band = RoundBox({450, 128}, {320, 72}, 26);
    img.Fill(Move(band, {0, 10}), WithAlpha(kBlack, 0.22f), 22.0f);
    img.Fill(band, Darken(ribbon, 0.3f));
    const Sdf face = TopFace(band, 12);
    img.Fill(face, Linear({0, 56}, Lighten(ribbon, 0.3f), {0, 188}, ribbon));
    img.Fill(Intersect(UpperRim(band, 3), face), WithAlpha(kWhite, 0.5f));
    // A stitched line just inside the edge.
    const Sdf stitch = [inner = RoundBox({450, 122}, {306, 56}, 16)](Vec2 p) {
        const float d = std::abs(inner(p)) - 1.6f;
        // Dashes along the length; the short sides stay solid enough to read.
        const float dash = std::abs(std::fmod(p.x + 1000.0f, 18.0f) - 9.0f) - 5.0f;
        return std::max(d, std::min(dash, std::abs(p.y - 122.0f) - 40.0f));
    };
    img.Fill(stitch, WithAlpha(kWhite, 0.45f), 1.0f);
    // A cable sags from a brass plug on the left end to a socket on the right.
    const Sdf cable = Stroke(Lines({Bezier({150, 200}, {450, 300}, {750, 200})}), 6.5f);
    img.Fill(Move(cable, {0, 4}), WithAlpha(kBlack, 0.2f), 6.0f);
    img.Fill(cable, Linear({0, 200}, Lighten(pal.cable, 0.2f), {0, 250}, pal.cable));
    for (int side = 0; side < 2; ++side) {
        const Vec2 c{side == 0 ? 150.0f : 750.0f, 196};
        const Sdf cap = Circle(c, 24);
        img.Fill(Move(cap, {0, 5}), WithAlpha(kBlack, 0.3f), 8.0f);
        if (side == 0) {
            img.Fill(Move(cap, {0, 3}), pal.plugShade);
            img.Fill(cap, Linear({0, 172}, pal.plugLight, {0, 220}, pal.plug));
            // The pins use the same 9 px offsets as the socket's holes, so the two ends look like
            // a matching pair.
            for (Vec2 d : {Vec2{-9, 0}, Vec2{9, 0}}) {
                img.Fill(Circle(c + d, 5.5f),
                         Radial(c + d - Vec2{2, 2}, 8, Hex("#fffaf0"), Hex("#d9d4cc")));
            }
        } else {
            img.Fill(Move(cap, {0, 3}), Darken(pal.socket, 0.4f));
            img.Fill(cap, Linear({0, 172}, Lighten(pal.socket, 0.2f), {0, 220}, pal.socket));
            for (Vec2 d : {Vec2{-9, 0}, Vec2{9, 0}})
                img.Fill(Circle(c + d, 5.5f), pal.socketHole);
        }
        img.Fill(Intersect(UpperRim(cap, 2), cap), WithAlpha(kWhite, 0.5f));
    }
    // Two small sparks above the band's ends.
    for (Vec2 p : {Vec2{112, 52}, Vec2{790, 46}}) {
        img.Fill(Star(p, 16, 4.5f, 4), WithAlpha(pal.ink, 0.8f), 1.4f, Around(p, 20));
        img.Fill(Star(p, 13, 3, 4), pal.plugLight, 1.2f, Around(p, 20));
    }
    return img;
}

// ---- hint marks and the win ribbon -------------------------------------------------------

// A small raised badge for a corner of the hint button.
void Badge(Image& img, const Sdf& shape, Color face) {
    // A white rim 3.5 px wide around the coloured face. The gradient rows are fixed for a shape
    // from y 8 to 52, as both callers pass, so a badge of another height needs other rows.
    Raised(img, Grow(shape, 3.5f), kWhite, Hex("#d6dbe3"), 4.0f, 0.28f, 4, 60);
    img.Fill(shape, Linear({0, 8}, Lighten(face, 0.18f), {0, 56}, face));
    img.Fill(Intersect(UpperRim(shape, 2.0f), shape), WithAlpha(kWhite, 0.45f));
}

Image RenderMarkVideo() {
    Image img(72, 64);
    Badge(img, RoundBox({36, 30}, {28, 22}, 12), Hex("#e7685a"));
    // A film camera: body and lens hood, white on the coral face.
    const Sdf body = RoundBox({31, 30}, {13, 10}, 3.5f);
    const Sdf hood = Grow(Polygon({{45, 30}, {55, 22}, {55, 38}}), 1.5f);
    img.Fill(Union(body, hood), kWhite, 1.2f);
    // Painted in the badge's own coral, so the play mark looks cut out of the white camera.
    img.Fill(Polygon({{27, 24}, {37, 30}, {27, 36}}), Hex("#e7685a"), 1.2f);
    return img;
}

Image RenderMarkFree() {
    const Palette& pal = Colors();
    // A pill wide enough for a short word over it.
    Image img(120, 64);
    Badge(img, RoundBox({60, 30}, {50, 22}, 22), Darken(pal.fresh, 0.05f));
    return img;
}

Image RenderRibbon() {
    const Palette& pal = Colors();
    Image img(900, 240);
    const Color ribbon = Hex("#e7685a");
    const Color fold = Darken(ribbon, 0.45f);
    const Color tail = Darken(ribbon, 0.22f);
    for (int side = 0; side < 2; ++side) {
        auto x = [side](float v) { return side == 0 ? v : 900.0f - v; };
        const Sdf tailShape =
            Polygon({{x(20), 96}, {x(180), 96}, {x(180), 200}, {x(20), 200}, {x(66), 148}});
        img.Fill(Move(tailShape, {0, 6}), WithAlpha(kBlack, 0.18f), 12.0f);
        img.Fill(tailShape, Linear({0, 96}, Lighten(tail, 0.08f), {0, 200}, tail));
        img.Fill(Polygon({{x(140), 200}, {x(180), 200}, {x(180), 218}}), fold);
    }
    // The band, gently arched so it reads as cloth.
    const Sdf flat = RoundBox({450, 124}, {312, 70}, 24);
    // Bends the band by shifting the point before measuring: the middle rises 14 px, the ends at x
    // 138 and 762 stay put. The shift changes by at most about 0.09 px per px along the band, so
    // the distances stay close to true and the edges stay even.
    const Sdf band = [flat](Vec2 p) {
        const float u = (p.x - 450.0f) / 312.0f;
        return flat({p.x, p.y + 14.0f * (1 - u * u)});
    };
    img.Fill(Move(band, {0, 10}), WithAlpha(kBlack, 0.22f), 22.0f);
    img.Fill(band, Darken(ribbon, 0.3f));
    const Sdf face = TopFace(band, 12);
    img.Fill(face, Linear({0, 40}, Lighten(ribbon, 0.3f), {0, 190}, ribbon));
    img.Fill(Intersect(UpperRim(band, 3), face), WithAlpha(kWhite, 0.5f));
    // Brass studs at the band's ends, as on the board's plugs.
    for (float cx : {178.0f, 722.0f}) {
        const Vec2 c{cx, 118};
        img.Fill(Move(Circle(c, 13), {0, 3}), pal.plugShade);
        img.Fill(Circle(c, 13), Linear({0, 105}, pal.plugLight, {0, 131}, pal.plug));
    }
    return img;
}

Image RenderWinGlow() {
    const Palette& pal = Colors();
    Image img(600, 600);
    const Vec2 c{300, 300};
    const Paint glow = [c, warm = pal.glow](Vec2 p) {
        const float t = std::clamp(Length(p - c) / 298.0f, 0.0f, 1.0f);
        const float s = 1.0f - t * t * (3 - 2 * t);
        // The same falloff as the level light, but the colour also moves from white to the
        // palette's warm glow on the way out.
        return WithAlpha(Mix(kWhite, warm, t), 0.85f * s * s);
    };
    img.Fill(Circle(c, 299), glow, 1.0f);
    // Soft rays between the glow and the edge.
    const Sdf rays = Star(c, 290, 120, 12);
    const Paint rayPaint = [c](Vec2 p) {
        const float t = std::clamp(Length(p - c) / 290.0f, 0.0f, 1.0f);
        // The rays fade to nothing at 290 px, which is where their tips end, so no hard points
        // show.
        return WithAlpha(kWhite, 0.45f * (1 - t));
    };
    img.Fill(rays, rayPaint, 6.0f);
    return img;
}

// ---- digits ------------------------------------------------------------------------------

// Centrelines inside the box x 18..62, y 15..93 of an 80 x 112 sprite.
Skeleton DigitSkeleton(int digit) {
    constexpr float L = 18, R = 62, T = 15, B = 93;
    switch (digit) {
        case 0:
            // The absolute value turns the box's signed distance into distance from its outline.
            // Without it the whole inside would count as stroke and the zero would be solid.
            return [](Vec2 p) { return std::abs(RoundBoxDistance(p, {40, 54}, {22, 39}, 22)); };
        case 1:
            return Lines({{{45, T}, {45, B}}, {{45, T}, {28, T + 13}}});
        case 2: {
            Path top = Arc({40, T + 20}, {21, 20}, 195, 395);
            // The curve starts at the arc's last point, so the two join without a gap. The
            // repeated point makes a segment of no length, which SegmentDistance allows for.
            const Path drop = Bezier(top.back(), {46, 66}, {L, B});
            top.insert(top.end(), drop.begin(), drop.end());
            return Lines({top, {{L, B}, {R, B}}});
        }
        case 3:
            // The upper arc ends at 450 degrees and the lower starts at 270, both at (40, 52), so
            // the bowls meet there.
            return Lines({Arc({40, T + 18.5f}, {19, 18.5f}, 200, 450),
                          Arc({40, B - 20.5f}, {22, 20.5f}, 270, 520),
                          {{31, 52.5f}, {40, 52.5f}}});
        case 4:
            return Lines({{{50, T}, {50, B}}, {{50, T}, {L, 70}, {R + 2, 70}}});
        case 5: {
            Path path = {{R - 2, T}, {24, T}, {22, 50}};
            const Path bowl = Arc({40, 71}, {22, 22}, 235, 505);
            path.insert(path.end(), bowl.begin(), bowl.end());
            return Lines({path});
        }
        case 6:
            return Lines({Arc({40, 72}, {22, 21}, 0, 360), Bezier({L, 72}, {L, T + 2}, {52, T})});
        case 7:
            return Lines({{{L, T}, {R, T}}, Bezier({R, T}, {44, 50}, {34, B})});
        case 8:
            return Lines({Arc({40, 33}, {18, 18}, 0, 360), Arc({40, 72.5f}, {22, 20.5f}, 0, 360)});
        default: {
            const Skeleton six = DigitSkeleton(6);
            // A nine is the six turned half round about (40, 54), the middle of the box. Every
            // value outside 0 to 8 lands here too.
            return [six](Vec2 p) { return six({80 - p.x, 108 - p.y}); };
        }
    }
}

Image RenderDigit(int digit) {
    const Palette& pal = Colors();
    Image img(80, 112);
    // Outline and glyph share this one sampled skeleton, so they stay concentric. The strokes
    // reach 11.5 px beyond the centreline and the shadow 4 px further down, to about y 108 of 112,
    // which is why the centrelines keep to their box.
    const Sdf skeleton =
        Sampled([s = DigitSkeleton(digit)](Vec2 p) { return s(p); }, img.Width(), img.Height(), 4);
    constexpr float kHalf = 8.0f;
    constexpr float kOutline = 3.5f;
    const Sdf glyph = Stroke(skeleton, kHalf);
    const Sdf outline = Stroke(skeleton, kHalf + kOutline);
    img.Fill(Move(outline, {0, 4}), WithAlpha(kBlack, 0.25f), 5.0f);
    img.Fill(Move(outline, {0, 3}), Darken(pal.ink, 0.2f));
    img.Fill(outline, pal.ink);
    img.Fill(glyph, Linear({0, 10}, kWhite, {0, 100}, Hex("#f6e6c6")));
    img.Fill(Intersect(UpperRim(glyph, 2.5f), glyph), WithAlpha(kWhite, 0.9f));
    return img;
}

}  // namespace

std::vector<std::pair<std::string, std::function<Image()>>> UiSprites() {
    std::vector<std::pair<std::string, std::function<Image()>>> out = {
        {"ui/panel", RenderPanel},
        {"ui/button", RenderButton},
        {"ui/button_round", RenderRoundButton},
        {"ui/toast", RenderToast},
        {"ui/icon_home", RenderIconHome},
        {"ui/icon_settings", RenderIconSettings},
        {"ui/icon_close", RenderIconClose},
        {"ui/icon_reset", RenderIconReset},
        {"ui/icon_sound", RenderIconSound},
        {"ui/icon_music", RenderIconMusic},
        {"ui/icon_lock", RenderIconLock},
        {"ui/icon_hint", RenderIconHint},
        {"ui/icon_undo", RenderIconUndo},
        {"ui/icon_next", RenderIconNext},
        {"ui/switch_on", [] { return RenderSwitch(true); }},
        {"ui/switch_off", [] { return RenderSwitch(false); }},
        {"ui/title", RenderTitle},
        {"ui/mark_video", RenderMarkVideo},
        {"ui/mark_free", RenderMarkFree},
        {"ui/ribbon", RenderRibbon},
        {"ui/win_glow", RenderWinGlow},
        {"level/won", RenderLevelWon},
        {"level/current", RenderLevelCurrent},
        {"level/locked", RenderLevelLocked},
        {"level/light", RenderLevelLight},
        {"level/lock", RenderLevelLock},
    };
    // d is captured by value because the functions run after this loop has ended.
    for (int d = 0; d <= 9; ++d)
        out.push_back({"digit/" + std::to_string(d), [d] { return RenderDigit(d); }});
    return out;
}

}  // namespace assetgen
