// The shipped difficulty curve as data: one row per level, read into recipes by Curve().
#include <array>

#include "game/levelgen/Generator.h"

namespace generator {
namespace {

enum PoolId { kFirst, kSmall, kMedium, kShapes, kMixed, kLarge, kBig };

// Template names to draw from (repeats weigh), by PoolId.
const std::array<std::vector<std::string>, 7>& Pools() {
    static const std::array<std::vector<std::string>, 7> pools = {{
        {"2x1", "2x1", "1x1", "2x2"},
        {"1x1", "2x1", "2x1", "2x2", "3x1"},
        {"2x1", "2x2", "3x1", "3x2", "2x2", "3x1"},
        {"2x2_L", "3x2_L", "3x2_J", "3x2_T", "3x2_S", "3x2_Z", "2x1", "3x1"},
        {"2x1", "2x2", "3x1", "3x2", "2x2_L", "3x2_L", "3x2_T", "3x2_S", "3x2_J", "3x2_Z"},
        // Six pieces must fit two tray rows, each piece turned either way: nothing longer than
        // three.
        {"2x1", "3x1", "3x2", "2x2", "2x2_L", "3x2_T", "3x2_S", "3x2_L", "3x2_Z", "3x2_J", "2x1",
         "3x1"},
        // Big pieces for the late breathers, which keep to one tray row.
        {"3x3", "3x3_plus", "3x3_L", "4x2", "3x2", "2x2_L", "4x1"},
    }};
    return pools;
}

constexpr int kD = kDoubleBit, kT = kTripleBit, kX = kCrossBit;
constexpr int kDT = kD | kT, kDX = kD | kX, kTX = kT | kX, kAll = kD | kT | kX;

// Flags.
constexpr int kNoTurns = 1;     // the solution turns nothing
constexpr int kNeedTurn = 2;    // unsolvable without turning
constexpr int kTapOnce = 4;     // the first tray piece turns once, the rest not at all
constexpr int kNeedStack = 8;   // unsolvable without stacking
constexpr int kNeedWalls = 16;  // the walls must rule solutions out

// Search caps: open for the teaching levels and the finale; the rest of the late levels stay
// below the finale's depth.
constexpr std::uint64_t kOpen = 400'000, kDeep = 3'499;

struct Row {
    int id, pieces;
    PoolId pool;
    int plugs, sockets, require, flags;
    int stackPercent, walls, multiPlug, decoys, maxSolutions;
    std::uint64_t minNodes, maxNodes;
    const char* idea;
};

// From 27 on, everything together: more pieces, fewer solutions, deeper searches, with an
// easier level (a breather: fewer pieces, no depth asked) every fifth up to 44; the last five
// climb to the finale without a rest.
constexpr Row kRows[] = {
    // id, pieces, pool, plug kinds, socket kinds, kinds required, flags,
    // stack %, walls, multi-plug pieces, decoys, max layouts, min nodes, max nodes, idea
    {1, 2, kFirst, kD, kD, 0, kNoTurns, 0, 0, 0, 0, 1000, 0, kOpen, "drag a piece onto a socket"},
    {2, 3, kFirst, kD, kD, 0, kNeedTurn | kTapOnce, 0, 0, 0, 0, 300, 0, kOpen, nullptr},
    {3, 2, kSmall, kD, kD, 0, kNeedTurn, 0, 0, 0, 0, 60, 0, kOpen, "turning pieces"},
    {4, 3, kSmall, kD, kD, 0, kNeedTurn, 0, 0, 0, 0, 200, 100, kOpen, nullptr},
    {5, 3, kSmall, kD, kD, 0, kNeedTurn, 0, 0, 0, 0, 100, 150, kOpen, nullptr},
    {6, 2, kSmall, kD, kD, 0, kNeedStack, 100, 0, 0, 0, 1000, 0, kOpen,
     "stacking onto a placed piece's socket"},
    {7, 3, kMedium, kD, kD, 0, kNeedStack, 80, 0, 0, 0, 150, 100, kOpen, nullptr},
    {8, 4, kMedium, kD, kD, 0, kNeedStack, 70, 0, 0, 0, 400, 250, kOpen, nullptr},
    {9, 3, kSmall, kD, kD, 0, 0, 50, 0, 0, 0, 1000, 0, 300, nullptr},
    {10, 3, kSmall, kT, kDT, kT, 0, 0, 0, 0, 0, 100, 0, kOpen, "triple plugs: the facing matters"},
    {11, 4, kMedium, kDT, kDT, kT, 0, 50, 0, 0, 0, 80, 200, kOpen, nullptr},
    {12, 4, kMedium, kDT, kDT, kT, kNeedStack, 70, 0, 0, 0, 50, 300, kOpen, nullptr},
    {13, 3, kSmall, kDT, kDT, 0, 0, 0, 0, 0, 0, 300, 0, 200, nullptr},
    {14, 3, kSmall, kDX, kAll, kX, 0, 0, 0, 0, 0, 100, 0, kOpen, "cross plugs"},
    {15, 4, kMedium, kAll, kAll, kX, 0, 50, 0, 0, 0, 60, 250, kOpen, nullptr},
    {16, 4, kMedium, kAll, kAll, kTX, 0, 70, 0, 0, 0, 40, 350, kOpen, nullptr},
    {17, 3, kSmall, kAll, kAll, 0, 0, 0, 0, 0, 0, 300, 0, 250, nullptr},
    {18, 3, kMedium, kD, kD, 0, kNeedWalls, 0, 4, 0, 0, 100, 0, kOpen, "walls on the board"},
    {19, 4, kMedium, kDT, kDT, 0, kNeedWalls, 50, 5, 0, 0, 50, 250, kOpen, nullptr},
    {20, 5, kMedium, kAll, kAll, 0, 0, 60, 5, 0, 0, 40, 500, kOpen, nullptr},
    {21, 4, kSmall, kAll, kAll, 0, 0, 0, 3, 0, 0, 300, 0, 300, nullptr},
    {22, 3, kMedium, kDT, kDT, 0, 0, 0, 0, 2, 0, 150, 0, kOpen,
     "pieces with several plugs, only one fits"},
    {23, 4, kMedium, kAll, kAll, 0, 0, 50, 0, 2, 0, 50, 300, kOpen, nullptr},
    {24, 5, kMedium, kAll, kAll, 0, 0, 60, 3, 3, 0, 30, 600, kOpen, nullptr},
    {25, 4, kSmall, kAll, kAll, 0, 0, 0, 0, 1, 0, 300, 0, 400, nullptr},
    {26, 4, kShapes, kDT, kDT, 0, 0, 50, 0, 0, 0, 60, 200, kOpen, "shaped pieces"},
    {27, 5, kMixed, kAll, kAll, 0, 0, 70, 3, 2, 0, 40, 500, kDeep, nullptr},
    {28, 5, kMixed, kAll, kAll, 0, 0, 70, 4, 1, 1, 39, 565, kDeep, nullptr},
    {29, 4, kMixed, kAll, kAll, 0, 0, 40, 2, 0, 2, 200, 0, 400, nullptr},
    {30, 5, kMixed, kAll, kAll, 0, 0, 70, 3, 1, 0, 36, 695, kDeep, nullptr},
    {31, 5, kMixed, kAll, kAll, 0, 0, 70, 4, 2, 1, 35, 760, kDeep, nullptr},
    {32, 5, kMixed, kAll, kAll, 0, 0, 70, 5, 1, 2, 34, 826, kDeep, nullptr},
    {33, 5, kMixed, kAll, kAll, 0, 0, 70, 3, 2, 0, 32, 891, kDeep, nullptr},
    {34, 4, kMixed, kAll, kAll, 0, 0, 40, 2, 0, 1, 200, 0, 400, nullptr},
    {35, 6, kMixed, kAll, kAll, 0, 0, 70, 5, 2, 2, 29, 1021, kDeep, nullptr},
    {36, 6, kMixed, kAll, kAll, 0, 0, 70, 3, 1, 0, 28, 1086, kDeep, nullptr},
    {37, 6, kMixed, kAll, kAll, 0, 0, 70, 4, 2, 1, 27, 1152, kDeep, nullptr},
    {38, 6, kMixed, kAll, kAll, 0, 0, 70, 5, 1, 2, 25, 1217, kDeep, nullptr},
    {39, 4, kMixed, kAll, kAll, 0, 0, 40, 2, 0, 0, 200, 0, 400, nullptr},
    {40, 6, kLarge, kAll, kAll, 0, 0, 70, 4, 1, 1, 22, 1347, kDeep, nullptr},
    {41, 6, kLarge, kAll, kAll, 0, 0, 70, 5, 2, 2, 21, 1413, kDeep, nullptr},
    {42, 6, kLarge, kAll, kAll, 0, 0, 70, 3, 1, 0, 20, 1478, kDeep, nullptr},
    {43, 6, kLarge, kAll, kAll, 0, 0, 70, 4, 2, 1, 18, 1543, kDeep, nullptr},
    {44, 3, kBig, kAll, kAll, 0, 0, 40, 2, 0, 2, 200, 0, 400, nullptr},
    {45, 6, kLarge, kAll, kAll, 0, 0, 70, 3, 2, 0, 15, 1673, kDeep, nullptr},
    {46, 6, kLarge, kAll, kAll, 0, 0, 70, 4, 1, 1, 14, 1739, kDeep, nullptr},
    {47, 6, kLarge, kAll, kAll, 0, 0, 70, 5, 2, 2, 13, 1804, kDeep, nullptr},
    {48, 6, kLarge, kAll, kAll, 0, 0, 70, 3, 1, 0, 11, 1869, kDeep, nullptr},
    {49, 6, kLarge, kAll, kAll, 0, 0, 70, 4, 2, 1, 10, 1934, kDeep, nullptr},
    {50, 6, kLarge, kAll, kAll, 0, 0, 70, 5, 1, 2, 8, 2900, kOpen, nullptr},
};

}  // namespace

const std::vector<Recipe>& Curve() {
    static const std::vector<Recipe> curve = [] {
        std::vector<Recipe> c;
        for (const Row& row : kRows) {
            Recipe r;
            r.id = row.id;
            r.idea = row.idea != nullptr ? row.idea : "";
            r.pieces = row.pieces;
            r.templates = Pools()[row.pool];
            r.plugKinds = row.plugs;
            r.socketKinds = row.sockets;
            r.requireKinds = row.require;
            r.turns = (row.flags & kNoTurns) == 0;
            r.needTurn = (row.flags & kNeedTurn) != 0;
            r.firstTurnsOnce = (row.flags & kTapOnce) != 0;
            r.stackPercent = row.stackPercent;
            r.needStack = (row.flags & kNeedStack) != 0;
            r.walls = row.walls;
            r.needWalls = (row.flags & kNeedWalls) != 0;
            r.multiPlug = row.multiPlug;
            r.decoys = row.decoys;
            r.maxSolutions = row.maxSolutions;
            r.minNodes = row.minNodes;
            r.maxNodes = row.maxNodes;
            c.push_back(std::move(r));
        }
        return c;
    }();
    return curve;
}

}  // namespace generator
