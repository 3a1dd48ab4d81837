// Board squares, connectors, piece tiles, cable parts, effects and the teaching pointer.
#include "tools/assetgen/Sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "tools/assetgen/Palette.h"

namespace assetgen {
namespace {

// Builds each sprite by painting signed-distance shapes onto a fresh canvas, where a negative
// distance means inside and y grows downwards. Fills go from back to front, so a later fill covers
// an earlier one: shadow, dark side, lit face, then rim light. Slots and plugs take their outline
// and contact positions from the same helpers, which keeps the two matching. Board versions paint
// a connector over a finished board square. The closing list pairs sprite names with functions, so
// nothing is drawn until a caller invokes an entry.
constexpr float kPi = 3.14159265f;
// A dark blue rather than pure black; the fills that use it are translucent, so shadows tint what
// lies beneath instead of greying it.
const Color kBlack{0.08f, 0.09f, 0.16f, 1};
const Color kWhite{1, 1, 1, 1};

// A deterministic stream of numbers for scattered decoration.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : state_(seed) {}
    // Unsigned arithmetic wraps at 32 bits, which is part of the sequence. Dropping the low 8 bits
    // leaves 24, which a float holds exactly, so the result runs from 0 to 16777215/16777216 and
    // never reaches 1.
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }
    // Uses up one number of the stream per call, so adding, removing or reordering calls changes
    // all the decoration drawn after that point.
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t state_;
};

// The shape whose lower `by` pixels are cut away: the top face of a raised tile.
Sdf TopFace(const Sdf& shape, float by) {
    // The copy is shifted up, so the overlap loses a strip `by` pixels high along the bottom.
    // Whatever was painted there before stays visible as the tile's side.
    return Intersect(shape, Move(shape, {0, -by}));
}

// The band just inside a shape's upper edge, for a rim highlight.
Sdf UpperRim(const Sdf& shape, float by) {
    return Subtract(shape, Move(shape, {0, by}));
}

// A raised rounded tile: soft shadow, darker side, lit top face and a rim highlight.
void RaisedTile(Image& img, const Sdf& shape, Color color, float height, float top, float bottom) {
    // The order matters: the full shape in the dark colour must come before the face, which leaves
    // only the lowest `height` pixels dark. `top` and `bottom` are canvas y positions for the
    // gradient, not sizes.
    img.Fill(Move(shape, {0, 3}), WithAlpha(kBlack, 0.22f), 6.0f);
    img.Fill(shape, Darken(color, 0.30f));
    img.Fill(TopFace(shape, height), Linear({0, top}, Lighten(color, 0.14f), {0, bottom}, color));
    // Limiting the rim to the top face keeps the highlight off the dark side, also where an upper
    // edge lies low in the shape.
    img.Fill(Intersect(UpperRim(shape, 3.0f), TopFace(shape, height)), WithAlpha(kWhite, 0.35f));
}

Sdf BoardSquareShape() {
    // Half sizes of 63 about 64 span 1 to 127, leaving one pixel clear on each side of the 128 px
    // canvas for the smoothed edge.
    return RoundBox({64, 64}, {63, 63}, 20);
}

// Unit directions from the centre to each contact, with {0, 1} pointing down the image. A value
// outside the enum gives no arms, and the callers then draw only the hub.
std::vector<Vec2> Arms(Connector kind) {
    switch (kind) {
        case Connector::Double:
            return {{0, -1}, {0, 1}};
        case Connector::Triple:
            return {{-1, 0}, {1, 0}, {0, 1}};
        case Connector::Cross:
            return {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    }
    return {};
}

constexpr Vec2 kCentre{64, 64};
// Distance from the hub to each contact, shared by slot and plug so that holes and pins line up.
// With a hole radius of 10.5 a contact reaches 35.5 px out, so a plate has to extend further than
// that along each arm.
constexpr float kReach = 25.0f;

// The connector's plate: its outline alone tells the kind and the facing. A double is a pill
// along its axis, a triple a drop pointing down, a cross a round disc.
Sdf Plate(Connector kind, Vec2 centre) {
    switch (kind) {
        case Connector::Double:
            // A corner radius equal to the half width of 31 turns both ends into half circles,
            // giving a pill 62 px wide and 94 px high.
            return RoundBox(centre, {31, 47}, 31);
        case Connector::Triple: {
            // The disc sits 4 px high to balance the tip below: it reaches 46 px above the centre,
            // while the tip, its corner at 46 and grown by 5, ends about 51 px below.
            const Sdf round = Circle(centre - Vec2{0, 4}, 42);
            const Sdf tip = Grow(
                Polygon({centre + Vec2{-30, 12}, centre + Vec2{30, 12}, centre + Vec2{0, 46}}), 5);
            return SmoothUnion(round, tip, 14);
        }
        case Connector::Cross:
            return Circle(centre, 45);
    }
    return Circle(centre, 45);
}

}  // namespace

Image RenderBackground() {
    const Palette& pal = Colors();
    Image img(1080, 1920);
    img.SetDither(true);
    // A constant negative distance counts as inside everywhere, so the gradient covers the whole
    // canvas.
    img.Fill([](Vec2) { return -1.0f; },
             Linear({0, 0}, pal.backgroundTop, {300, 1920}, pal.backgroundBottom));
    // A soft light from the top and two large faint discs give depth without noise.
    img.Fill(Circle({540, -200}, 700), WithAlpha(kWhite, 0.22f), 600.0f);
    img.Fill(Circle({-80, 1500}, 380), WithAlpha(kWhite, 0.08f), 120.0f);
    img.Fill(Circle({1150, 700}, 300), WithAlpha(kWhite, 0.07f), 120.0f);
    // A quiet lattice of plus signs and rings, like a pegboard, nudged off the grid.
    Scatter rng(7);
    const float step = 135.0f;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 9; ++col) {
            // Odd rows shift by half a step, 67.5 px, which staggers the marks. The last row and
            // column have centres beyond the canvas, so the pattern runs off the right and bottom
            // edges instead of stopping short.
            const Vec2 c{static_cast<float>(col) * step + (row % 2 ? step * 0.5f : 0.0f) + 30.0f,
                         static_cast<float>(row) * step + 40.0f};
            // Braces guarantee that x is drawn from the stream before y; as ordinary function
            // arguments the order would be up to the compiler, and the picture could differ
            // between builds.
            const Vec2 p = c + Vec2{rng.Range(-10, 10), rng.Range(-10, 10)};
            const float alpha = rng.Range(0.08f, 0.15f);
            // Drawn for rings too, though they ignore it: each mark then uses four numbers, and
            // changing which marks are rings leaves the others where they are.
            const float turn = rng.Range(-0.3f, 0.3f);
            Sdf mark;
            if ((row + col) % 3 == 0) {
                mark = Ring(p, 13, 3);
            } else {
                mark = Turn(Union(Capsule(p - Vec2{12, 0}, p + Vec2{12, 0}, 3.5f),
                                  Capsule(p - Vec2{0, 12}, p + Vec2{0, 12}, 3.5f)),
                            p, turn);
            }
            // The bounds must hold the whole mark or it is clipped. A plus reaches 12 + 3.5 = 15.5
            // px and the soft edge adds 1.2, which fits within 20.
            img.Fill(mark, WithAlpha(pal.pattern, alpha), 1.2f, Around(p, 20));
        }
    }
    // Drawn at the 1080 x 1920 screen, shipped at half that: a soft picture, it looks the same
    // scaled up to the screen, decodes four times faster and its texture takes a quarter of the
    // memory.
    return img.Halved();
}

Image RenderBoardSquare() {
    const Palette& pal = Colors();
    Image img(kCellPixels, kCellPixels);
    const Sdf shape = BoardSquareShape();
    img.Fill(shape, pal.boardEdge);
    img.Fill(TopFace(shape, 6), Linear({0, 0}, Lighten(pal.board, 0.5f), {0, 122}, pal.board));
    img.Fill(Intersect(UpperRim(shape, 2.5f), TopFace(shape, 6)), WithAlpha(kWhite, 0.8f));
    return img;
}

Image RenderWall() {
    const Palette& pal = Colors();
    Image img(kCellPixels, kCellPixels);
    const Sdf shape = BoardSquareShape();
    img.Fill(shape, Darken(pal.wall, 0.35f));
    const Sdf face = TopFace(shape, 7);
    img.Fill(face, Linear({0, 0}, Lighten(pal.wall, 0.12f), {0, 120}, pal.wall));
    // Diagonal stripes mark the square as closed.
    const Sdf stripes = [](Vec2 p) {
        // Stripes repeat every 34 units of x + y. The next line measures how far a point is from
        // the middle of its stripe, from 0 to 17, and counts up to 7 as inside. At (17, 0) u is
        // 0.5, giving -7 before scaling, the stripe's middle; at (0, 0) it gives 17 - 7 = 10,
        // outside. The factor 0.7071 turns steps of x + y into pixels across the stripe, so each
        // is about 10 px wide.
        const float u = (p.x + p.y) / 34.0f;
        return (std::abs(u - std::floor(u) - 0.5f) * 34.0f - 7.0f) * 0.7071f;
    };
    // Shrinking the face by 9 px keeps the stripes clear of its edge, so the rim highlight stays
    // unbroken.
    img.Fill(Intersect(Grow(face, -9), stripes), WithAlpha(Darken(pal.wall, 0.2f), 0.45f));
    img.Fill(Intersect(UpperRim(shape, 2.5f), face), WithAlpha(kWhite, 0.35f));
    // Heights 22 and 100 centre on 61 rather than 64, because the raised face ends 7 px above the
    // bottom of the shape.
    for (Vec2 c : {Vec2{24, 22}, Vec2{104, 22}, Vec2{24, 100}, Vec2{104, 100}}) {
        img.Fill(Circle(c + Vec2{0, 1.5f}, 6), Darken(pal.wall, 0.45f));
        img.Fill(Circle(c, 6), Linear(c - Vec2{0, 6}, Lighten(pal.wall, 0.5f), c + Vec2{0, 6},
                                      Lighten(pal.wall, 0.1f)));
    }
    return img;
}

Image RenderEmptyCell() {
    Image img(kCellPixels, kCellPixels);
    img.Fill(RoundBox(kCentre, {44, 44}, 16), WithAlpha(kWhite, 0.10f));
    return img;
}

// Reads as sunk because the light is the reverse of a raised tile: a bright lip shows below the
// edge and the shade falls inside the upper edge. Holes come last so that they cover the ends of
// the groove.
Image RenderSlot(Connector kind) {
    const Palette& pal = Colors();
    Image img(kCellPixels, kCellPixels);
    const Sdf plate = Plate(kind, kCentre);
    // A light lip below and around the well, then the well with shade on its upper inside.
    img.Fill(Grow(Move(plate, {0, 2}), 3), WithAlpha(kWhite, 0.55f), 2.0f);
    img.Fill(Grow(plate, 1), WithAlpha(Darken(pal.socket, 0.4f), 0.7f));
    img.Fill(plate,
             Linear({0, 16}, Darken(pal.socket, 0.12f), {0, 112}, Lighten(pal.socket, 0.1f)));
    // Removing a copy moved 7 px down leaves a crescent under the upper edge, which becomes the
    // shadow cast into the well.
    img.Fill(Subtract(plate, Move(plate, {0, 7})), WithAlpha(kBlack, 0.35f), 5.0f);
    const std::vector<Vec2> arms = Arms(kind);
    // Starting from the hub disc gives the union a valid shape to grow from, even when there are
    // no arms.
    Sdf groove = Circle(kCentre, 8);
    for (Vec2 d : arms)
        groove = Union(groove, Capsule(kCentre, kCentre + d * kReach, 6.5f));
    img.Fill(Move(groove, {0, 1.5f}), WithAlpha(Lighten(pal.socket, 0.3f), 0.8f));
    img.Fill(groove, Darken(pal.socket, 0.45f));
    for (Vec2 d : arms) {
        const Vec2 c = kCentre + d * kReach;
        const Sdf hole = Circle(c, 10.5f);
        img.Fill(Move(hole, {0, 1.5f}), WithAlpha(Lighten(pal.socket, 0.45f), 0.9f));
        img.Fill(hole, pal.socketHole);
        img.Fill(Subtract(hole, Move(hole, {0, 4})), WithAlpha(kBlack, 0.6f), 2.0f);
    }
    return img;
}

Image RenderPlug(Connector kind) {
    const Palette& pal = Colors();
    Image img(kCellPixels, kCellPixels);
    // The cap sits 2 px above the cell centre and its side 3 px below it, so 5 px of side show.
    // Ridge and pins are placed from this hub and rise with the cap.
    const Vec2 hub = kCentre - Vec2{0, 2};
    const Sdf cap = Plate(kind, hub);
    img.Fill(Plate(kind, kCentre + Vec2{0, 6}), WithAlpha(kBlack, 0.30f), 8.0f);
    img.Fill(Plate(kind, kCentre + Vec2{0, 3}), pal.plugShade);
    img.Fill(cap, Linear({0, 18}, pal.plugLight, {0, 108}, pal.plug));
    img.Fill(Intersect(UpperRim(cap, 2.5f), cap), WithAlpha(kWhite, 0.65f));
    const std::vector<Vec2> arms = Arms(kind);
    Sdf ridge = Circle(hub, 8);
    for (Vec2 d : arms)
        ridge = Union(ridge, Capsule(hub, hub + d * kReach, 5.5f));
    img.Fill(Move(ridge, {0, 2.5f}), pal.plugShade);
    img.Fill(ridge, Linear({0, 30}, Lighten(pal.plugLight, 0.4f), {0, 100}, pal.plugLight));
    for (Vec2 d : arms) {
        const Vec2 c = hub + d * kReach;
        img.Fill(Circle(c + Vec2{0, 3}, 10), WithAlpha(Darken(pal.plugShade, 0.4f), 0.7f), 2.0f);
        // The gradient's centre is offset up and left, in line with the small glint below, so the
        // pin looks domed. Its radius of 10 is half a pixel less than the slot's hole.
        img.Fill(Circle(c, 10), Radial(c - Vec2{3, 4}, 14, Hex("#fffaf0"), Hex("#d9d4cc")));
        img.Fill(Ring(c, 10, 0.8f), WithAlpha(Darken(pal.plugShade, 0.3f), 0.7f));
        img.Fill(Circle(c - Vec2{3, 3.5f}, 2.8f), WithAlpha(kWhite, 0.9f));
    }
    return img;
}

Image RenderBoardSlot(Connector kind) {
    Image img = RenderBoardSquare();
    // Moved up 2 px because the square's lit face spans about 1 to 121 and so has its middle near
    // 61, above the canvas centre of 64.
    img.Draw(RenderSlot(kind), 0, -2);
    return img;
}

Image RenderBoardPlug(Connector kind) {
    Image img = RenderBoardSquare();
    img.Draw(RenderPlug(kind), 0, -2);
    return img;
}

Image RenderPiece(const scene::PieceTemplateData& piece, Color color) {
    const int cols = piece.columns;
    const int rows = piece.rows;
    // filled[x][y] with y counted from the top of the image.
    std::vector<std::vector<bool>> filled(cols, std::vector<bool>(rows, true));
    // Turns a bottom-up grid index into a top-down row. With 3 columns and 2 rows, index 4 is
    // column 1 and row 2 - 1 - 1 = 0, the top row. Indices must lie between 0 and columns * rows -
    // 1, since they are used directly as positions.
    for (int h : piece.hidden)
        filled[h % cols][rows - 1 - h / cols] = false;
    // Positions off the grid count as empty, so the neighbour tests below need no edge cases of
    // their own.
    auto isFilled = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < cols && y < rows && filled[x][y];
    };
    const float cell = static_cast<float>(kCellPixels);
    const float width = cell * static_cast<float>(cols);
    const float height = cell * static_cast<float>(rows);
    // Distance from a point to one cell, zero inside it. For cell (0, 0) the point (131, 132) is 3
    // px to the right and 4 px below, so the result is 5.
    auto boxDistance = [cell](Vec2 p, int x, int y) {
        const float dx = std::max(
            {static_cast<float>(x) * cell - p.x, 0.0f, p.x - static_cast<float>(x + 1) * cell});
        const float dy = std::max(
            {static_cast<float>(y) * cell - p.y, 0.0f, p.y - static_cast<float>(y + 1) * cell});
        return Length({dx, dy});
    };
    // Exact distance to the union of whole cells: it rounds the inner corners once inset.
    const Sdf cells = [=](Vec2 p) {
        const int cx = static_cast<int>(std::floor(p.x / cell));
        const int cy = static_cast<int>(std::floor(p.y / cell));
        const bool inside = isFilled(cx, cy);
        // From a filled cell the canvas border counts as an edge too, as no empty cells exist
        // beyond the grid to measure against. From outside, the search starts at a huge value and
        // only filled cells lower it.
        float best = inside ? std::min({p.x, width - p.x, p.y, height - p.y}) : 1e9f;
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                // Only cells of the opposite kind matter, so seams between two filled cells add no
                // edge.
                if (filled[x][y] != inside) best = std::min(best, boxDistance(p, x, y));
            }
        }
        return inside ? -best : best;
    };
    // Rounded boxes over each cell, each pair of neighbours and each full 2 x 2 block round
    // the outer corners without notching the seams.
    constexpr float kInset = 5.0f;
    constexpr float kRadius = 24.0f;
    std::vector<std::pair<Vec2, Vec2>> boxes;
    // Width and height are in cells. The inset comes off the joined box once, not per cell: one
    // cell has half size 59, two in a row 123 by 59.
    auto addBox = [&](int x, int y, int w, int h) {
        const Vec2 centre{cell * (static_cast<float>(x) + static_cast<float>(w) * 0.5f),
                          cell * (static_cast<float>(y) + static_cast<float>(h) * 0.5f)};
        const Vec2 half{cell * static_cast<float>(w) * 0.5f - kInset,
                        cell * static_cast<float>(h) * 0.5f - kInset};
        boxes.push_back({centre, half});
    };
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (!filled[x][y]) continue;
            addBox(x, y, 1, 1);
            // Looking only right and down adds each pair and block once. Pair boxes bridge the gap
            // between neighbours, but four cells meeting at (128, 128) would still leave a hole
            // from 123 to 133 both ways, which the 2 x 2 box closes.
            if (isFilled(x + 1, y)) addBox(x, y, 2, 1);
            if (isFilled(x, y + 1)) addBox(x, y, 1, 2);
            if (isFilled(x + 1, y) && isFilled(x, y + 1) && isFilled(x + 1, y + 1)) {
                addBox(x, y, 2, 2);
            }
        }
    }
    // With every cell hidden there are no boxes, the distance stays huge and the image remains
    // blank.
    const Sdf rounded = [boxes](Vec2 p) {
        float best = 1e9f;
        for (const auto& [c, h] : boxes)
            best = std::min(best, RoundBox(c, h, kRadius)(p));
        return best;
    };
    Image img(cols * kCellPixels, rows * kCellPixels);
    // One evaluation walks every cell and every box, and RaisedTile uses the shape in several
    // fills, so it is sampled once at canvas size first.
    const Sdf shape =
        Sampled(Intersect(Grow(cells, -kInset), rounded), img.Width(), img.Height(), 16);
    RaisedTile(img, shape, color, 9.0f, 0.0f, height);
    // A faint inner square per cell keeps the grid readable under the connectors.
    for (int x = 0; x < cols; ++x) {
        for (int y = 0; y < rows; ++y) {
            if (!filled[x][y]) continue;
            const Vec2 c{cell * (static_cast<float>(x) + 0.5f),
                         cell * (static_cast<float>(y) + 0.5f) - 3.0f};
            // Taking the absolute distance turns the filled box into a line along its edge, 1.3 px
            // to either side. The line, its 1.5 px shift and the 1 px soft edge reach 47 + 3.8 =
            // 50.8 px, inside the bound of 52.
            const Sdf outline = [box = RoundBox(c, {47, 47}, 18)](Vec2 p) {
                return std::abs(box(p)) - 1.3f;
            };
            img.Fill(outline, WithAlpha(Darken(color, 0.25f), 0.35f), 1.0f, Around(c, 52));
            img.Fill(Move(outline, {0, 1.5f}), WithAlpha(kWhite, 0.25f), 1.0f, Around(c, 52));
        }
    }
    return img;
}

Image RenderCableBase() {
    const Palette& pal = Colors();
    Image img(64, 64);
    const Sdf body = RoundBox({32, 36}, {27, 20}, 13);
    img.Fill(Ellipse({32, 56}, {28, 6}), WithAlpha(kBlack, 0.25f), 5.0f);
    img.Fill(body, Darken(pal.cable, 0.35f));
    // The body spans y 16 to 56 and loses 6 px to the side, so the gradient ends at 50, exactly
    // where the lit face does.
    img.Fill(TopFace(body, 6), Linear({0, 16}, Lighten(pal.cable, 0.3f), {0, 50}, pal.cable));
    img.Fill(Intersect(UpperRim(body, 2.0f), TopFace(body, 6)), WithAlpha(kWhite, 0.35f));
    img.Fill(Circle({32, 31}, 10), Lighten(pal.cable, 0.45f));
    img.Fill(Circle({32, 31}, 7), Darken(pal.cable, 0.55f));
    img.Fill(Subtract(Circle({32, 31}, 7), Move(Circle({32, 31}, 7), {0, 3})),
             WithAlpha(kBlack, 0.5f), 1.5f);
    return img;
}

Image RenderCableHead() {
    const Palette& pal = Colors();
    Image img(48, 48);
    // Prongs point up, towards the piece; the cable leaves at the bottom.
    for (float x : {17.0f, 31.0f}) {
        // Painted before the body, which covers their lower ends: the prongs run down to 18 and
        // the body starts at 15, so no gap shows.
        img.Fill(RoundBox({x, 10}, {3, 8}, 2.5f),
                 Linear({x - 3, 0}, pal.plugLight, {x + 3, 0}, pal.plugShade));
    }
    const Sdf relief = RoundBox({24, 40}, {7, 7}, 3.5f);
    img.Fill(relief, Darken(pal.cable, 0.35f));
    const Sdf body = RoundBox({24, 25}, {15, 10}, 6);
    img.Fill(Move(body, {0, 2}), Darken(pal.cable, 0.4f));
    img.Fill(body, Linear({0, 15}, Lighten(pal.cable, 0.35f), {0, 35}, pal.cable));
    img.Fill(Intersect(UpperRim(body, 2.0f), body), WithAlpha(kWhite, 0.4f));
    img.Fill(RoundBox({24, 27}, {8, 1.5f}, 1.5f), WithAlpha(Darken(pal.cable, 0.4f), 0.7f));
    return img;
}

Image RenderSpark() {
    const Palette& pal = Colors();
    Image img(32, 32);
    const Vec2 c{16, 16};
    // A dark rim around a white-hot star: it shows on brass plugs, pastel pieces and the cream
    // board alike.
    img.Fill(Star(c, 15.5f, 4.2f, 4), WithAlpha(pal.ink, 0.9f), 1.4f);
    img.Fill(Star(c, 12.5f, 2.6f, 4), kWhite, 1.2f);
    // An eighth of a turn places these four points midway between those of the larger star.
    img.Fill(Star(c, 8, 2.0f, 4, kPi / 4), WithAlpha(pal.plugLight, 0.9f), 1.2f);
    img.Fill(Circle(c, 3.2f), kWhite, 1.5f);
    return img;
}

// A confetti strip, white so each particle system tints it its own colour.
Image RenderConfetti() {
    Image img(16, 32);
    // The round ends take the strip from 1.5 to 30.5, which leaves room for the soft edge inside
    // the 32 px height.
    img.Fill(Capsule({8, 6}, {8, 26}, 4.5f), kWhite, 1.0f);
    return img;
}

Image RenderFinish() {
    const Palette& pal = Colors();
    Image img(600, 600);
    const Vec2 c{300, 300};
    img.Fill(Circle(c, 90), WithAlpha(pal.glow, 0.55f), 220.0f);
    // Rays: long thin wedges fading outwards, gold and white in turn.
    constexpr int kRays = 18;
    // An even number of rays lets the two styles alternate all the way round; an odd one would put
    // two gold rays side by side where the circle closes.
    for (int i = 0; i < kRays; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / kRays;
        const float spread = (i % 2 == 0) ? 0.075f : 0.045f;
        const float reach = (i % 2 == 0) ? 292.0f : 250.0f;
        const Vec2 tip0 = c + Rotate({0, -reach}, angle - spread);
        const Vec2 tip1 = c + Rotate({0, -reach}, angle + spread);
        const Color col = (i % 2 == 0) ? pal.plugLight : kWhite;
        // Each wedge starts at a point 70 px out, hidden in the central glow, and widens outwards.
        // A gold ray is about 292 * 0.075 = 22 px to either side at its end, where its colour has
        // faded to nothing.
        img.Fill(Polygon({c + Rotate({0, -70}, angle), tip0, tip1}),
                 Radial(c, reach, WithAlpha(col, 0.75f), WithAlpha(col, 0.0f)), 2.0f);
    }
    img.Fill(Ring(c, 165, 14), WithAlpha(pal.glow, 0.6f), 18.0f);
    img.Fill(Ring(c, 165, 9), Linear({0, 135}, pal.plugLight, {0, 465}, pal.plug));
    img.Fill(Ring(c, 165, 2), WithAlpha(kWhite, 0.7f), 1.2f);
    img.Fill(Ring(c, 200, 2.5f), WithAlpha(kWhite, 0.65f));
    // Stars on the ring and confetti in the piece colours around it.
    for (int i = 0; i < 8; ++i) {
        // The half step starts the stars at 22.5 degrees, so they sit evenly to the left and right
        // of the vertical.
        const float angle = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / 8.0f;
        const Vec2 p = c + Rotate({0, -232}, angle);
        const float size = (i % 2 == 0) ? 26.0f : 18.0f;
        img.Fill(Circle(p, size * 0.3f), WithAlpha(pal.glow, 0.7f), size);
        img.Fill(Move(Star(p, size, size * 0.45f, 5, angle), {0, 2}),
                 WithAlpha(pal.plugShade, 0.5f), 2.0f, Around(p, size + 6));
        img.Fill(Star(p, size, size * 0.45f, 5, angle), i % 2 == 0 ? pal.plug : pal.plugLight, 1.0f,
                 Around(p, size + 4));
    }
    Scatter rng(11);
    for (int i = 0; i < 30; ++i) {
        const float angle = rng.Range(0, 2 * kPi);
        // Even the furthest strip stays on the canvas: 285 + 9 + 3 = 297 px from the centre, with
        // 300 available.
        const float dist = rng.Range(215, 285);
        const Vec2 p = c + Rotate({0, -dist}, angle);
        // Next() stays below 1, so the truncated index runs from 0 to 20.
        const Color col = PieceColor(static_cast<int>(rng.Next() * 21));
        if (i % 3 == 0) {
            img.Fill(Circle(p, rng.Range(4, 7)), col, 1.0f, Around(p, 9));
        } else {
            const float len = rng.Range(5, 9);
            // Half a turn covers every direction, since a strip looks the same from both ends.
            const Vec2 d = Rotate({len, 0}, rng.Range(0, kPi));
            img.Fill(Capsule(p - d, p + d, 3.0f), col, 1.0f, Around(p, 14));
        }
    }
    return img;
}

Image RenderPointer() {
    const Palette& pal = Colors();
    Image img(120, 120);
    // Drawn pointing up about the canvas centre, then turned to point up-left.
    const Vec2 pivot{60, 60};
    const Sdf finger = Capsule({54, 14}, {54, 58}, 10);
    const Sdf fist = RoundBox({66, 74}, {22, 20}, 13);
    Sdf knuckles = Capsule({70, 52}, {70, 62}, 8.5f);
    knuckles = Union(knuckles, Capsule({83, 56}, {83, 64}, 8));
    const Sdf thumb = Capsule({44, 80}, {38, 64}, 8.5f);
    Sdf hand = SmoothUnion(SmoothUnion(finger, fist, 6), Union(knuckles, thumb), 5);
    const Sdf cuff = RoundBox({67, 101}, {18, 8}, 4);
    const float turn = -kPi / 4;
    // Every part must turn by the same angle about the same pivot, or it drifts off the hand.
    // Gradients are not turned; their end points are given in final canvas positions.
    hand = Turn(hand, pivot, turn);
    const Sdf cuffTurned = Turn(cuff, pivot, turn);
    // Growing hand and cuff as one shape gives a single border around both, with no line where
    // they meet. Painted first, it shows as a 4.5 px rim once the parts cover it.
    const Sdf outline = Grow(Union(hand, cuffTurned), 4.5f);
    img.Fill(Move(outline, {3, 5}), WithAlpha(kBlack, 0.3f), 6.0f);
    img.Fill(outline, pal.ink);
    img.Fill(hand, Linear({20, 20}, kWhite, {100, 100}, Hex("#f1ebe3")));
    img.Fill(cuffTurned,
             Linear({20, 20}, Lighten(pal.characters[1], 0.2f), {100, 100}, pal.characters[1]));
    // Creases between the folded fingers and a shine on the finger.
    const Sdf crease1 = Turn(Capsule({77, 52}, {77, 62}, 1.2f), pivot, turn);
    // The creases lie midway between the fingers: 77 between the knuckles at 70 and 83, and 62
    // between the pointing finger at 54 and the first knuckle.
    const Sdf crease2 = Turn(Capsule({62, 54}, {62, 64}, 1.2f), pivot, turn);
    img.Fill(Union(crease1, crease2), WithAlpha(pal.ink, 0.5f));
    img.Fill(Turn(Capsule({50, 22}, {50, 36}, 2.5f), pivot, turn), WithAlpha(kWhite, 0.9f));
    return img;
}

std::vector<std::pair<std::string, std::function<Image()>>> FixedSprites() {
    std::vector<std::pair<std::string, std::function<Image()>>> out = {
        {"background", RenderBackground}, {"cell/board", RenderBoardSquare},
        {"cell/empty", RenderEmptyCell},  {"board/wall", RenderWall},
        {"cable/base", RenderCableBase},  {"cable/head", RenderCableHead},
        {"fx/spark", RenderSpark},        {"fx/finish", RenderFinish},
        {"fx/confetti", RenderConfetti},  {"ui/pointer", RenderPointer},
    };
    const std::pair<const char*, Connector> kinds[] = {
        {"double", Connector::Double}, {"triple", Connector::Triple}, {"cross", Connector::Cross}};
    for (const auto& [name, kind] : kinds) {
        // A std::string is needed because two character pointers cannot be joined with +. The
        // connector is copied to a plain variable since C++17 lambdas cannot capture a structured
        // binding, and captured by value because the list outlives the loop.
        const std::string n = name;
        const Connector k = kind;
        out.push_back({"slot/" + n, [k] { return RenderSlot(k); }});
        out.push_back({"plug/" + n, [k] { return RenderPlug(k); }});
        out.push_back({"board/slot/" + n, [k] { return RenderBoardSlot(k); }});
        out.push_back({"board/plug/" + n, [k] { return RenderBoardPlug(k); }});
    }
    for (int i = 0; i < kCharacterCount; ++i) {
        out.push_back({"character/" + std::to_string(i), [i] { return RenderCharacter(i); }});
    }
    return out;
}

}  // namespace assetgen
