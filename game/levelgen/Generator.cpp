// Building candidate levels by construction, rating them, and the seed search over the curve.
#include "game/levelgen/Generator.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace generator {
namespace {

using solver::Board;
using solver::Cell;
using solver::Piece;
using solver::Placement;

constexpr int kSize = solver::kBoardSize;

// Numbers the board row by row. An x off the board is not caught: (-1, 2) gives the same number as
// (kSize - 1, 1), so callers must check x themselves.
int SquareIndex(int x, int y) {
    return x + y * kSize;
}

// Screen limits in hundredths of a unit, in the level's space (world minus (3.5, 5)). The
// phone (9:16) is the narrower screen, the tablet (3:4) the shorter one; both keep their top
// edge at world y 9.8.
constexpr int kHalfWidth = 535 - 10;  // phone half-width less a margin
constexpr int kTrayTop = 120 - 500;   // world 1.2: clear of the board's bottom edge at 1.5
// A piece's cable base shows 3 units below its centre (radius 0.3); it stays above the tablet's
// bottom edge 9.8 - 2 * 8.667, with a margin.
constexpr int kBaseDrop = 300, kBaseRadius = 30;
// With the centre at -9.1, world -4.1, the base reaches 3.3 lower, to -7.4, just above the
// tablet's edge at about -7.53.
constexpr int kLowestCentre = -910;
constexpr int kGap = 30;

// Turns 281 into 290 and leaves 280 alone. The division truncates toward zero, so this is right
// for v of 0 or more, which the tray spacings are.
int RoundUpTo10(int v) {
    return (v + 9) / 10 * 10;
}

// Packs type and kind into one number for the level table: sockets become 1 to 3, plugs 4 to 6.
// Direction is not part of it and goes into a separate list.
int TileCode(const Cell& c) {
    switch (c.type) {
        case solver::kWall:
            return 0;
        case solver::kSlot:
            return c.kind;
        case solver::kPlug:
            return c.kind + 3;
        default:
            return 9;
    }
}

// Bit k of the mask allows kind k, so a mask of 6 leaves kinds 1 and 2. A number is drawn even
// when one kind is left; skipping that draw would shift every later choice and change what a seed
// makes.
int PickKind(Rng& rng, int mask) {
    std::vector<int> kinds;
    for (int k = 1; k <= 3; ++k) {
        if (mask & (1 << k)) kinds.push_back(k);
    }
    if (kinds.empty()) throw std::invalid_argument("recipe allows no plug kind");
    return kinds[rng.Below(static_cast<std::uint32_t>(kinds.size()))];
}

// A Fisher-Yates shuffle from the back, drawn through Rng, because the result of std::shuffle may
// differ between libraries for the same seed.
template <class T>
void Shuffle(Rng& rng, std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) {
        using std::swap;
        swap(v[i - 1], v[rng.Below(static_cast<std::uint32_t>(i))]);
    }
}

// The list must not be empty: Below(0) throws. The result refers into v, so v has to outlive it.
template <class T>
const T& PickFrom(Rng& rng, const std::vector<T>& v) {
    return v[rng.Below(static_cast<std::uint32_t>(v.size()))];
}

// The level as it grows: fixed cells by square, and the pieces in the order they went on.
struct Construction {
    // Keyed by SquareIndex. The map's order puts square 0 first and makes the fixed list
    // independent of the order in which cells were added.
    std::map<int, Cell> fixed;
    struct Step {
        int piece;
        Piece turned;
        Placement at;
    };
    // Entry k belongs to construction piece k, since AddPiece appends here and to `unturned`
    // together.
    std::vector<Step> steps;
    // Squares under any piece, its hidden cells included.
    std::set<int> covered;

    // Rebuilds the board from nothing: fixed cells first, then the pieces in construction order,
    // so that later pieces end up on top of earlier ones.
    Board Current() const {
        std::vector<solver::FixedCell> cells;
        for (const auto& [sq, cell] : fixed)
            cells.push_back({sq % kSize, sq / kSize, cell});
        Board b(cells);
        for (const Step& s : steps)
            b.Place(s.turned, s.at.x, s.at.y);
        return b;
    }
    // Checking the map as well keeps a new fixed cell from replacing one that is already there.
    bool Bare(const Board& b, int x, int y) const {
        return b.Top(x, y).type == solver::kNone && !fixed.count(SquareIndex(x, y));
    }
    // True when the square itself or one of its four side neighbours lies under a piece.
    bool Near(int x, int y) const {
        static const int dx[] = {0, 1, -1, 0, 0}, dy[] = {0, 0, 0, 1, -1};
        for (int d = 0; d < 5; ++d) {
            // The x test stops a neighbour past the left or right edge from wrapping into another
            // row. No test is needed for y, as rows off the board give numbers that are never in
            // `covered`.
            if (covered.count(SquareIndex(x + dx[d], y + dy[d])) && x + dx[d] >= 0 &&
                x + dx[d] < kSize) {
                return true;
            }
        }
        return false;
    }
};

// The socket a new fixed cell offers a plug so that it fits.
Cell SocketFor(Rng& rng, const Cell& plug, int socketKinds) {
    // Starts as an exact match of kind and direction, which the branches below then loosen. The
    // plug's own kind is used even when socketKinds does not list it.
    Cell s{solver::kSlot, plug.kind, plug.dir};
    if (plug.kind == 1) {
        if ((socketKinds & kTripleBit) && rng.Chance(30)) s.kind = 2;
        if (rng.Chance(50)) s.dir = (plug.dir + 2) % 4;  // a double plug fits either way round
    } else if (plug.kind == 3) {
        // Any direction will do here, which relies on a plug of kind 3 fitting whichever way its
        // socket is turned.
        s.dir = static_cast<int>(rng.Below(4));
    }
    return s;
}

// One position of a turned piece on the board, with what its plugs would meet there.
struct Option {
    int x = 0, y = 0;
    // Plugs that fit a socket on an earlier piece, and plugs that fit a fixed socket.
    int pieceFits = 0, fixedFits = 0;
    std::vector<int> barePlugs;  // cell indices of plugs over bare squares
    bool near = false;
};

// Tries every position that keeps the whole piece on the board, row by row. The order matters,
// because AddPiece picks from this list by random index.
std::vector<Option> OptionsFor(const Construction& con, const Board& b, const Piece& t) {
    std::vector<Option> out;
    for (int y = 0; y + t.rows <= kSize; ++y) {
        for (int x = 0; x + t.columns <= kSize; ++x) {
            Option o;
            o.x = x;
            o.y = y;
            bool blocked = false;
            for (std::size_t i = 0; i < t.cells.size() && !blocked; ++i) {
                const int cx = x + static_cast<int>(i) % t.columns;
                const int cy = y + static_cast<int>(i) / t.columns;
                const Cell top = b.Top(cx, cy);
                // Hidden cells of a piece are stored as walls, so this also stops a piece from
                // lying over an earlier piece's hidden cells or plugs.
                if (top.type == solver::kWall || top.type == solver::kPlug) blocked = true;
                if (con.Near(cx, cy)) o.near = true;
                if (t.cells[i].type != solver::kPlug) continue;
                // A plug above a socket it does not fit counts as neither a fit nor a bare plug,
                // and does not rule the position out.
                if (top.type == solver::kSlot &&
                    solver::PlugFits(t.cells[i].kind, t.cells[i].dir, top.kind, top.dir)) {
                    ++(b.TopIsPiece(cx, cy) ? o.pieceFits : o.fixedFits);
                }
                if (con.Bare(b, cx, cy)) o.barePlugs.push_back(static_cast<int>(i));
            }
            if (!blocked) out.push_back(std::move(o));
        }
    }
    return out;
}

// An unturned piece of the template with random cells: `plugs` plugs, the rest sockets.
Piece RandomPiece(Rng& rng, const PieceShapeInfo& tmpl, int plugs, const Recipe& r) {
    Piece p;
    p.columns = tmpl.columns;
    p.rows = tmpl.rows;
    p.cells.assign(static_cast<std::size_t>(p.columns * p.rows), Cell{});
    std::vector<int> visible;
    for (int i = 0; i < p.columns * p.rows; ++i) {
        if (std::find(tmpl.hidden.begin(), tmpl.hidden.end(), i) != tmpl.hidden.end()) {
            p.cells[static_cast<std::size_t>(i)] = Cell{solver::kWall, 0, 0};
        } else {
            visible.push_back(i);
        }
    }
    // After the shuffle the first `plugs` entries become plugs, which spreads them at random over
    // the visible cells. If `plugs` exceeds the visible cells, all of them become plugs.
    Shuffle(rng, visible);
    for (std::size_t v = 0; v < visible.size(); ++v) {
        Cell& c = p.cells[static_cast<std::size_t>(visible[v])];
        const bool plug = static_cast<int>(v) < plugs;
        c.type = plug ? solver::kPlug : solver::kSlot;
        c.kind = PickKind(rng, plug ? r.plugKinds : r.socketKinds);
        c.dir = static_cast<int>(rng.Below(4));
    }
    return p;
}

// Relies on `hidden` naming each cell once and staying within the template.
int VisibleCells(const PieceShapeInfo& t) {
    return t.columns * t.rows - static_cast<int>(t.hidden.size());
}

// Places one more piece so that the placement is valid, adding a fixed socket under one of its
// plugs when it does not go into an earlier piece. Templates are drawn from what is left of the
// pool, so a level repeats a shape only once the pool is used up.
bool AddPiece(Rng& rng, const Recipe& r, const Templates& templates, std::vector<int>& pool,
              bool multi, Construction& con, std::vector<Piece>& unturned, std::vector<int>& used) {
    const int index = static_cast<int>(unturned.size());
    // A failed try changes neither the construction nor the pool, but it does use up random
    // numbers. The pool must not be empty on entry, or the draw throws.
    for (int attempt = 0; attempt < 40; ++attempt) {
        const std::size_t drawn = rng.Below(static_cast<std::uint32_t>(pool.size()));
        const int t = pool[drawn];
        const PieceShapeInfo& tmpl = templates[static_cast<std::size_t>(t)];
        const int visible = VisibleCells(tmpl);
        if (multi && visible < 2) continue;
        const int plugs = multi ? std::min(visible, rng.Range(2, 3)) : 1;
        Piece piece = RandomPiece(rng, tmpl, plugs, r);
        int turns = r.turns ? static_cast<int>(rng.Below(4)) : 0;
        // Piece 0 is turned once and the others stay as they are, whatever was drawn above. Build
        // later keeps piece 0 first in the tray.
        if (r.firstTurnsOnce) turns = index == 0 ? 1 : 0;
        Piece turned = solver::Turned(piece, turns);
        const Board board = con.Current();
        std::vector<Option> all = OptionsFor(con, board, turned);

        std::vector<const Option*> pick;
        const bool stack = index > 0 && rng.Chance(r.stackPercent);
        if (stack) {
            for (const Option& o : all) {
                // Exactly one plug may fit, and it must go into a piece. A position where a second
                // plug fits a fixed socket is left out.
                if (o.pieceFits >= 1 && o.pieceFits + o.fixedFits == 1) pick.push_back(&o);
            }
        }
        // Also the way out when stacking was wanted but no position allows it.
        bool newSocket = pick.empty();
        if (newSocket) {
            for (const Option& o : all) {
                // No plug fits yet, so the one socket added below makes exactly one fit, the same
                // count as in the stacking case.
                if (o.pieceFits + o.fixedFits == 0 && !o.barePlugs.empty()) pick.push_back(&o);
            }
        }
        if (pick.empty()) continue;
        // Prefers positions touching earlier pieces three times in four. The first piece has none
        // to touch, and skips the draw.
        if (index > 0 && rng.Chance(75)) {
            std::vector<const Option*> near;
            for (const Option* o : pick) {
                if (o->near) near.push_back(o);
            }
            if (!near.empty()) pick = near;
        }
        const Option& o = *PickFrom(rng, pick);
        if (newSocket) {
            // `barePlugs` holds cell indices of the turned piece, so the turned column count
            // converts them: with 2 columns, cell 3 is column 1, row 1.
            const int cell = PickFrom(rng, o.barePlugs);
            const int cx = o.x + cell % turned.columns, cy = o.y + cell / turned.columns;
            con.fixed[SquareIndex(cx, cy)] =
                SocketFor(rng, turned.cells[static_cast<std::size_t>(cell)], r.socketKinds);
        }
        con.steps.push_back({index, turned, {index, turns, o.x, o.y}});
        for (std::size_t i = 0; i < turned.cells.size(); ++i) {
            con.covered.insert(SquareIndex(o.x + static_cast<int>(i) % turned.columns,
                                           o.y + static_cast<int>(i) / turned.columns));
        }
        // Kept unturned, as the tray shows it; the turn needed is recorded in the placement.
        unturned.push_back(std::move(piece));
        used.push_back(t);
        // Removes one entry, so a template listed twice in the recipe can still be drawn once more
        // before the pool is refilled.
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(drawn));
        return true;
    }
    return false;
}

// Fixed cells on bare squares, mostly beside the pieces where they change the most.
void AddFixedCells(Rng& rng, Construction& con, int count, bool walls, int kinds) {
    for (int n = 0; n < count; ++n) {
        // Built afresh each round so that a cell added in the last round no longer counts as bare.
        const Board b = con.Current();
        std::vector<int> bare, near;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (!con.Bare(b, x, y)) continue;
                bare.push_back(SquareIndex(x, y));
                if (con.Near(x, y)) near.push_back(SquareIndex(x, y));
            }
        }
        // On a full board the level ends up with fewer cells than asked for, without an error.
        if (bare.empty()) return;
        const int sq = !near.empty() && rng.Chance(75) ? PickFrom(rng, near) : PickFrom(rng, bare);
        // Braces evaluate from left to right, so the kind is drawn before the direction. As
        // function arguments the order would be up to the compiler, and one seed could make
        // different levels.
        Cell c = walls ? Cell{solver::kWall, 0, 0}
                       : Cell{solver::kSlot, PickKind(rng, kinds), static_cast<int>(rng.Below(4))};
        con.fixed[sq] = c;
    }
}

// Writes one character for each of type, kind and direction, so the text is unambiguous as long as
// all three stay below 10.
std::string PieceText(const Piece& p) {
    std::string s = std::to_string(p.columns) + "x" + std::to_string(p.rows) + ":";
    for (const Cell& c : p.cells) {
        s += static_cast<char>('0' + c.type);
        s += static_cast<char>('0' + c.kind);
        s += static_cast<char>('0' + c.dir);
    }
    return s;
}

// Reverses each row, so in a three-column piece column 0 becomes column 2. Directions 1 and 3
// swap, while 0 and 2 lie along the mirror axis and stay.
Piece Mirrored(const Piece& p) {
    Piece m = p;
    for (int r = 0; r < p.rows; ++r) {
        for (int c = 0; c < p.columns; ++c) {
            Cell cell = p.cells[static_cast<std::size_t>(c + r * p.columns)];
            if (cell.dir == 1 || cell.dir == 3) cell.dir = 4 - cell.dir;  // left <-> right
            m.cells[static_cast<std::size_t>(p.columns - 1 - c + r * p.columns)] = cell;
        }
    }
    return m;
}

}  // namespace

std::uint32_t Rng::Below(std::uint32_t n) {
    if (n == 0) throw std::invalid_argument("Rng::Below(0)");
    // Rejection keeps every value equally likely.
    const std::uint64_t range = std::uint64_t{1} << 32;
    // The largest multiple of n within the range. For n = 3 it is 4294967295, so the single value
    // 4294967295 is drawn again; keeping it would make 0 slightly likelier than 1 and 2.
    const std::uint64_t limit = range - range % n;
    for (;;) {
        const std::uint64_t v = gen_();
        if (v < limit) return static_cast<std::uint32_t>(v % n);
    }
}

// Both ends are included: Range(2, 3) draws Below(2) and adds 2. It needs lo <= hi.
int Rng::Range(int lo, int hi) {
    return lo + static_cast<int>(Below(static_cast<std::uint32_t>(hi - lo + 1)));
}

// Sets the pieces out in rows of up to three, all with the same column and row pitch. It works in
// whole hundredths, so no float rounding can change the result.
std::optional<Tray> LayOutTray(const std::vector<const PieceShapeInfo*>& pieces) {
    const int n = static_cast<int>(pieces.size());
    if (n == 0) return Tray{};
    const int columns = std::min(n, 3);
    const int rows = (n + 2) / 3;
    // A tap turns a piece about its centre, so each place must hold the piece's longest side
    // both ways.
    auto side = [&](int k) {
        const PieceShapeInfo& p = *pieces[static_cast<std::size_t>(k)];
        return std::max(p.columns, p.rows) * 100;
    };
    Tray tray;
    int step = 0;
    for (int k = 0; k < n; ++k) {
        // Looks at neighbours in the same row and keeps the widest pitch any pair needs: sides of
        // 200 and 300 need 250 plus the gap, 280.
        if (k % 3 + 1 < columns && k + 1 < n)
            step = std::max(step, (side(k) + side(k + 1)) / 2 + kGap);
    }
    step = RoundUpTo10(step);
    const int startX = -(columns - 1) * step / 2;
    for (int k = 0; k < n; ++k) {
        const int x = startX + (k % 3) * step;
        // Both sides are doubled to avoid halving an odd number. Three pieces of side 300 have
        // pitch 330, and 660 + 300 stays within 1050; with side 400, 860 + 400 does not.
        if (std::abs(x) * 2 + side(k) > kHalfWidth * 2) return std::nullopt;
    }
    std::vector<int> rowSide(static_cast<std::size_t>(rows), 0);
    for (int k = 0; k < n; ++k) {
        int& r = rowSide[static_cast<std::size_t>(k / 3)];
        r = std::max(r, side(k));
    }
    // Puts the top edge of the tallest piece in the first row at kTrayTop.
    const int startY = kTrayTop - rowSide[0] / 2;
    int rowStep = 0, clearStep = 0;
    bool clearable = true;
    for (int r = 0; r + 1 < rows; ++r) {
        const int above = rowSide[static_cast<std::size_t>(r)];
        const int below = rowSide[static_cast<std::size_t>(r + 1)];
        rowStep = std::max(rowStep, (above + below) / 2 + kGap);
        // The row above's cable bases between the rows, not under the pieces below.
        clearStep = std::max(clearStep, kBaseDrop + kBaseRadius + kGap + below / 2);
        // A tall piece hides its own base zone: at side 500, 250 + 60 exceeds the 300 drop, so
        // wider spacing could not clear it.
        if (above / 2 + kGap + kBaseRadius > kBaseDrop) clearable = false;
    }
    rowStep = RoundUpTo10(rowStep);
    clearStep = RoundUpTo10(clearStep);
    auto fits = [&](int pitch) {
        const int lowest = startY - (rows - 1) * pitch;
        return lowest >= kLowestCentre;
    };
    // The wider pitch is a preference. Two rows of side 100 start at -430, and pitch 410 ends at
    // -840, which fits; with side 200, 460 would end at -940, so the tighter 230 is used.
    if (clearable && rows > 1 && clearStep > rowStep && fits(clearStep)) rowStep = clearStep;
    if (!fits(rowStep)) return std::nullopt;
    tray.startX = startX;
    tray.startY = startY;
    // Stores the pitch less the gap, so that length plus gap gives the pitch back: 280 becomes 270
    // + 10. With a single column the default stays.
    if (columns > 1) tray.len = step - tray.wGap;
    if (rows > 1) tray.height = rowStep - tray.hGap;
    return tray;
}

// The order of the random draws is part of the result: adding, removing or moving one changes the
// level that a recorded seed makes.
std::optional<Level> Build(const Recipe& r, const Templates& templates, std::uint32_t seed) {
    Rng rng(seed);
    std::vector<int> pool;
    for (const std::string& name : r.templates) {
        auto it = std::find_if(templates.begin(), templates.end(),
                               [&](const PieceShapeInfo& t) { return t.name == name; });
        if (it == templates.end())
            throw std::invalid_argument("no piece template \"" + name + "\"");
        pool.push_back(static_cast<int>(it - templates.begin()));
    }
    std::vector<int> multi(static_cast<std::size_t>(r.pieces), 0);
    for (int k = 0; k < r.multiPlug && k < r.pieces; ++k)
        multi[static_cast<std::size_t>(k)] = 1;
    // The first multiPlug entries were set to 1; shuffling spreads them, so pieces with several
    // plugs can come at any point of the construction.
    Shuffle(rng, multi);

    Construction con;
    std::vector<Piece> unturned;
    std::vector<int> used;
    std::vector<int> left;
    for (int k = 0; k < r.pieces; ++k) {
        if (left.empty()) left = pool;
        if (!AddPiece(rng, r, templates, left, multi[static_cast<std::size_t>(k)] != 0, con,
                      unturned, used)) {
            return std::nullopt;
        }
    }
    // Runs after the last piece is on, so walls and extra sockets land on squares that the built
    // solution leaves uncovered.
    AddFixedCells(rng, con, r.walls, true, 0);
    AddFixedCells(rng, con, r.decoys, false, r.plugKinds);

    std::vector<solver::FixedCell> fixed;
    // Entry 0 of the list has to be square (0, 0), so an empty cell stands there when nothing is
    // fixed on it.
    if (!con.fixed.count(0)) fixed.push_back({0, 0, Cell{}});
    for (const auto& [sq, cell] : con.fixed)
        fixed.push_back({sq % kSize, sq / kSize, cell});

    // The tray order: a shuffled order that still places piece by piece and fits the screen.
    solver::Puzzle built{fixed, unturned};
    std::vector<int> order(static_cast<std::size_t>(r.pieces));
    for (int k = 0; k < r.pieces; ++k)
        order[static_cast<std::size_t>(k)] = k;
    for (int attempt = 0; attempt < 200; ++attempt) {
        Shuffle(rng, order);
        if (r.firstTurnsOnce && order[0] != 0) continue;
        std::vector<Placement> steps;
        std::vector<const PieceShapeInfo*> trayPieces;
        for (int k : order) {
            steps.push_back(con.steps[static_cast<std::size_t>(k)].at);
            trayPieces.push_back(
                &templates[static_cast<std::size_t>(used[static_cast<std::size_t>(k)])]);
        }
        // The placements still carry construction numbers, matching `built`. An order that would
        // put a piece on before the one it plugs into is dropped here.
        if (!solver::PlaysThrough(built, steps)) continue;
        std::optional<Tray> tray = LayOutTray(trayPieces);
        if (!tray) continue;

        Level level;
        level.id = r.id;
        level.seed = seed;
        level.idea = r.idea;
        level.puzzle.fixed = fixed;
        level.tray = *tray;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto from = static_cast<std::size_t>(order[k]);
            const Piece& p = unturned[from];
            level.puzzle.pieces.push_back(p);
            level.templates.push_back(used[from]);
            std::vector<int> tiles, dirs;
            for (const Cell& c : p.cells) {
                tiles.push_back(TileCode(c));
                dirs.push_back(c.dir);
            }
            level.tiles.push_back(std::move(tiles));
            level.dirs.push_back(std::move(dirs));
            Placement at = con.steps[from].at;
            // Pieces are renumbered by tray place: with order {2, 0, 1}, construction piece 2
            // becomes piece 0, and its placement has to follow.
            at.piece = static_cast<int>(k);
            level.solution.push_back(at);
        }
        return level;
    }
    return std::nullopt;
}

bool Rate(const Recipe& r, Level& level) {
    int kinds = 0;
    for (const Piece& p : level.puzzle.pieces) {
        for (const Cell& c : p.cells) {
            if (c.type == solver::kPlug) kinds |= 1 << c.kind;
        }
    }
    // Each required kind must be present, and others may be too. This check comes before any
    // solving, so a level rejected here has no rating.
    if ((kinds & r.requireKinds) != r.requireKinds) return false;

    solver::Options options;
    options.nodeCap = r.maxNodes;
    const solver::Result all = solver::Solve(level.puzzle, options);
    // Filled in before the checks below, so a level they reject still carries its rating.
    level.rating = {all.solutions, all.capped, all.nodes, all.layouts, all.fewestTurns};
    // A search stopped by the node cap may have missed layouts, so its counts cannot be held
    // against the recipe.
    if (!all.complete || !all.solvable || all.layouts > r.maxSolutions) return false;
    if (all.nodes < r.minNodes) return false;
    if (r.firstTurnsOnce && all.fewestTurns != 1) return false;

    // True only when the search finished and found nothing; reaching the node cap proves nothing.
    // One solution is enough to settle it, hence the cap of 1.
    auto unsolvableWith = [&](solver::Options o) {
        o.solutionCap = 1;
        o.nodeCap = r.maxNodes;
        const solver::Result res = solver::Solve(level.puzzle, o);
        return res.complete && !res.solvable;
    };
    if (r.needTurn) {
        solver::Options o;
        o.allowTurns = false;
        if (!unsolvableWith(o)) return false;
    }
    if (r.needStack) {
        solver::Options o;
        o.allowStacking = false;
        if (!unsolvableWith(o)) return false;
    }
    if (r.needWalls) {
        solver::Puzzle open = level.puzzle;
        std::erase_if(open.fixed,
                      [](const solver::FixedCell& f) { return f.cell.type == solver::kWall; });
        solver::Options o;
        // Without walls more squares are open and the search can grow, so it gets four times the
        // nodes.
        o.nodeCap = r.maxNodes * 4;
        const solver::Result res = solver::Solve(open, o);
        // The walls earn their place if a finished search without them finds more solutions. A
        // search cut short does not reject the level.
        if (res.complete && res.solutions <= all.solutions) return false;
    }
    return true;
}

// Writes the level out under all four turns of the board, plain and mirrored, and keeps the
// smallest text, so every symmetric version ends at the same one.
std::string Signature(const solver::Puzzle& puzzle) {
    std::string best;
    for (int g = 0; g < 8; ++g) {
        const bool mirror = g >= 4;
        const int turns = g % 4;
        std::vector<std::string> fixed;
        for (const solver::FixedCell& f : puzzle.fixed) {
            if (f.cell.type == solver::kNone) continue;  // the same as a bare square
            int x = mirror ? kSize - 1 - f.x : f.x, y = f.y;
            int dir = f.cell.dir;
            if (mirror && (dir == 1 || dir == 3)) dir = 4 - dir;
            for (int t = 0; t < turns; ++t) {
                const int nx = y, ny = kSize - 1 - x;  // clockwise
                x = nx;
                y = ny;
                dir = (dir + 1) % 4;
            }
            // Adding 100 gives the squares equal width, so text order follows board order: 105
            // sorts before 112, while "12" would sort before "5".
            fixed.push_back(std::to_string(SquareIndex(x, y) + 100) + ":" +
                            std::to_string(f.cell.type) + std::to_string(f.cell.kind) +
                            std::to_string(dir));
        }
        std::sort(fixed.begin(), fixed.end());
        // Pieces turn freely, so only the mirror changes them.
        std::vector<std::string> pieces;
        for (const Piece& p : puzzle.pieces) {
            const Piece base = mirror ? Mirrored(p) : p;
            std::string canonical;
            for (int t = 0; t < 4; ++t) {
                std::string s = PieceText(solver::Turned(base, t));
                // The smallest of the four turns stands for the piece, whichever way it was
                // stored.
                if (canonical.empty() || s < canonical) canonical = s;
            }
            pieces.push_back(canonical);
        }
        // Sorting makes the text independent of tray order.
        std::sort(pieces.begin(), pieces.end());
        std::string text;
        for (const std::string& s : fixed)
            text += s + ";";
        text += "|";
        for (const std::string& s : pieces)
            text += s + ";";
        if (best.empty() || text < best) best = text;
    }
    return best;
}

}  // namespace generator
