// The shipped difficulty curve: what each of the 50 levels brings and how hard it may be.
#include <algorithm>

#include "tools/generator/Generator.h"

namespace generator {
namespace {

using Pool = std::vector<std::string>;

const Pool kFirst = {"2x1", "2x1", "1x1", "2x2"};
const Pool kSmall = {"1x1", "2x1", "2x1", "2x2", "3x1"};
const Pool kMedium = {"2x1", "2x2", "3x1", "3x2", "2x2", "3x1"};
const Pool kShapes = {"2x2_L", "3x2_L", "3x2_J", "3x2_T", "3x2_S", "3x2_Z", "2x1", "3x1"};
const Pool kMixed = {"2x1",   "2x2",   "3x1",   "3x2",   "2x2_L",
                     "3x2_L", "3x2_T", "3x2_S", "3x2_J", "3x2_Z"};
// Six pieces must fit two tray rows: nothing taller than two cells.
// Six pieces must fit two tray rows, each piece turned either way: nothing longer than three.
const Pool kLarge = {"2x1",   "3x1",   "3x2",   "2x2",   "2x2_L", "3x2_T",
                     "3x2_S", "3x2_L", "3x2_Z", "3x2_J", "2x1",   "3x1"};
// Big pieces for the late breathers, which keep to one tray row.
const Pool kBig = {"3x3", "3x3_plus", "3x3_L", "4x2", "3x2", "2x2_L", "4x1"};

constexpr int kDT = kDoubleBit | kTripleBit;
constexpr int kAll = kDoubleBit | kTripleBit | kCrossBit;
// Only the last level may search deeper than this.
constexpr std::uint64_t kDeepestNodes = 3500;

}  // namespace

const std::vector<Recipe>& Curve() {
    static const std::vector<Recipe> curve = [] {
        std::vector<Recipe> c;
        c.reserve(50);
        auto level = [&c](int pieces, const Pool& pool) -> Recipe& {
            Recipe r;
            r.id = static_cast<int>(c.size()) + 1;
            r.pieces = pieces;
            r.templates = pool;
            c.push_back(r);
            return c.back();
        };
        auto hard = [](Recipe& r, int maxSolutions, std::uint64_t minNodes) {
            r.maxSolutions = maxSolutions;
            r.minNodes = minNodes;
        };

        // 1-2: the guided first game: dragging only, double plugs only.
        {
            Recipe& r = level(2, kFirst);
            r.idea = "drag a piece onto a socket";
            r.turns = false;
        }
        // The second teaches the tap: its first tray piece needs one turn.
        {
            Recipe& r = level(3, kFirst);
            r.firstTurnsOnce = true;
            r.needTurn = true;
            r.maxSolutions = 300;
        }
        // 3-5: turning.
        {
            Recipe& r = level(2, kSmall);
            r.idea = "turning pieces";
            r.needTurn = true;
            hard(r, 60, 0);
        }
        {
            Recipe& r = level(3, kSmall);
            r.needTurn = true;
            hard(r, 200, 100);
        }
        {
            Recipe& r = level(3, kSmall);
            r.needTurn = true;
            hard(r, 100, 150);
        }
        // 6-9: stacking onto a placed piece.
        {
            Recipe& r = level(2, kSmall);
            r.idea = "stacking onto a placed piece's socket";
            r.stackPercent = 100;
            r.needStack = true;
        }
        {
            Recipe& r = level(3, kMedium);
            r.stackPercent = 80;
            r.needStack = true;
            hard(r, 150, 100);
        }
        {
            Recipe& r = level(4, kMedium);
            r.stackPercent = 70;
            r.needStack = true;
            hard(r, 400, 250);  // double sockets everywhere: few levels of four have fewer
        }
        {
            Recipe& r = level(3, kSmall);  // breather
            r.stackPercent = 50;
            r.maxNodes = 300;
        }
        // 10-13: triple plugs.
        {
            Recipe& r = level(3, kSmall);
            r.idea = "triple plugs: the facing matters";
            r.plugKinds = kTripleBit;
            r.socketKinds = kDT;
            r.requireKinds = kTripleBit;
            hard(r, 100, 0);
        }
        {
            Recipe& r = level(4, kMedium);
            r.plugKinds = kDT;
            r.socketKinds = kDT;
            r.requireKinds = kTripleBit;
            r.stackPercent = 50;
            hard(r, 80, 200);
        }
        {
            Recipe& r = level(4, kMedium);
            r.plugKinds = kDT;
            r.socketKinds = kDT;
            r.requireKinds = kTripleBit;
            r.stackPercent = 70;
            r.needStack = true;
            hard(r, 50, 300);
        }
        {
            Recipe& r = level(3, kSmall);  // breather
            r.plugKinds = kDT;
            r.socketKinds = kDT;
            r.maxSolutions = 300;
            r.maxNodes = 200;
        }
        // 14-17: cross plugs.
        {
            Recipe& r = level(3, kSmall);
            r.idea = "cross plugs";
            r.plugKinds = kCrossBit | kDoubleBit;
            r.socketKinds = kAll;
            r.requireKinds = kCrossBit;
            hard(r, 100, 0);
        }
        {
            Recipe& r = level(4, kMedium);
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.requireKinds = kCrossBit;
            r.stackPercent = 50;
            hard(r, 60, 250);
        }
        {
            Recipe& r = level(4, kMedium);
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.requireKinds = kCrossBit | kTripleBit;
            r.stackPercent = 70;
            hard(r, 40, 350);
        }
        {
            Recipe& r = level(3, kSmall);  // breather
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.maxSolutions = 300;
            r.maxNodes = 250;
        }
        // 18-21: walls.
        {
            Recipe& r = level(3, kMedium);
            r.idea = "walls on the board";
            r.walls = 4;
            r.needWalls = true;
            hard(r, 100, 0);
        }
        {
            Recipe& r = level(4, kMedium);
            r.plugKinds = kDT;
            r.socketKinds = kDT;
            r.walls = 5;
            r.needWalls = true;
            r.stackPercent = 50;
            hard(r, 50, 250);
        }
        {
            Recipe& r = level(5, kMedium);
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.walls = 5;
            r.stackPercent = 60;
            hard(r, 40, 500);
        }
        {
            Recipe& r = level(4, kSmall);  // breather
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.walls = 3;
            r.maxSolutions = 300;
            r.maxNodes = 300;
        }
        // 22-25: several plugs, one fits.
        {
            Recipe& r = level(3, kMedium);
            r.idea = "pieces with several plugs, only one fits";
            r.plugKinds = kDT;
            r.socketKinds = kDT;
            r.multiPlug = 2;
            hard(r, 150, 0);
        }
        {
            Recipe& r = level(4, kMedium);
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.multiPlug = 2;
            r.stackPercent = 50;
            hard(r, 50, 300);
        }
        {
            Recipe& r = level(5, kMedium);
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.multiPlug = 3;
            r.stackPercent = 60;
            r.walls = 3;
            hard(r, 30, 600);
        }
        {
            Recipe& r = level(4, kSmall);  // breather
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.multiPlug = 1;
            r.maxSolutions = 300;
            r.maxNodes = 400;
        }
        // 26: shaped pieces.
        {
            Recipe& r = level(4, kShapes);
            r.idea = "shaped pieces";
            r.plugKinds = kDT;
            r.socketKinds = kDT;
            r.stackPercent = 50;
            hard(r, 60, 200);
        }
        // 27-50: everything together; more pieces, fewer solutions, deeper searches, with an
        // easier level every fifth up to 44; the last five climb to the finale without a rest.
        for (int id = 27; id <= 50; ++id) {
            const bool breather = id % 5 == 4 && id < 46;
            const int step = id - 27;  // 0 .. 23
            const Pool& pool = breather ? (id < 40 ? kMixed : kBig) : (id < 40 ? kMixed : kLarge);
            const int pieces = breather ? (id < 40 ? 4 : 3) : (id < 35 ? 5 : 6);
            Recipe& r = level(pieces, pool);
            r.plugKinds = kAll;
            r.socketKinds = kAll;
            r.stackPercent = breather ? 40 : 70;
            r.walls = breather ? 2 : 3 + id % 3;
            r.multiPlug = breather ? 0 : 1 + id % 2;
            r.decoys = id % 3;
            if (breather) {
                hard(r, 200, 0);
                r.maxNodes = 400;
            } else {
                // 40 solutions and 500 states at 27, down to 8 and up to 2000 at 50.
                hard(r, 40 - step * 32 / 23, 500 + static_cast<std::uint64_t>(step) * 1500 / 23);
                r.maxNodes = kDeepestNodes - 1;
            }
            if (id == 50) {
                // The finale: among the deepest searches of the set and the fewest layouts.
                hard(r, 8, 2900);
                r.maxNodes = 400'000;
            }
        }
        return c;
    }();
    return curve;
}

}  // namespace generator
