// The level generator: builds levels by placing pieces one valid step at a time, rates them
// with the solver and keeps those on the planned difficulty curve. Deterministic from seeds.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/leveldata/LevelSet.h"
#include "game/levelgen/Solver.h"

namespace generator {

// Uniform numbers from std::mt19937 with our own mapping: the standard distributions differ
// between libraries, and the shipped files must not.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : gen_(seed) {}
    std::uint32_t Below(std::uint32_t n);  // 0 .. n-1
    int Range(int lo, int hi);             // lo .. hi
    bool Chance(int percent) { return Below(100) < static_cast<std::uint32_t>(percent); }

private:
    std::mt19937 gen_;
};

// Plug kinds as bits: 1 << PlugType number.
inline constexpr int kDoubleBit = 1 << 1;
inline constexpr int kTripleBit = 1 << 2;
inline constexpr int kCrossBit = 1 << 3;

// What one level of the curve asks for.
struct Recipe {
    int id = 0;
    std::string idea;  // the new idea it brings, empty for none
    int pieces = 2;
    std::vector<std::string> templates;  // piece template names to draw from (repeats weigh)
    int plugKinds = kDoubleBit;
    int socketKinds = kDoubleBit;  // the sockets on pieces
    int requireKinds = 0;          // kinds that must appear among the plugs
    bool turns = true;             // the solution may turn pieces
    bool needTurn = false;         // unsolvable without turning
    // The first tray piece is turned once and the rest not at all, and one tap in all solves
    // it: the level that teaches the tap.
    bool firstTurnsOnce = false;
    int stackPercent = 0;     // chance a piece is plugged into an earlier piece
    bool needStack = false;   // unsolvable without stacking
    int walls = 0;            // fixed walls on the board
    bool needWalls = false;   // the walls must rule solutions out
    int multiPlug = 0;        // pieces with several plugs, only one of which fits
    int decoys = 0;           // extra fixed sockets
    int maxSolutions = 1000;  // layouts a player can tell apart
    std::uint64_t minNodes = 0;
    std::uint64_t maxNodes = 400'000;
};

// The shipped curve, ids 1 to 50.
const std::vector<Recipe>& Curve();

// Tray numbers in hundredths of a unit, as the level file states them.
struct Tray {
    int startX = -270, startY = -550, wGap = 10, hGap = 30, len = 280, height = 240;
};

struct Rating {
    int solutions = 0;
    bool capped = false;
    std::uint64_t nodes = 0;
    int layouts = 0;       // solutions a player can tell apart
    int fewestTurns = -1;  // the fewest taps any solution needs
};

struct Level {
    int id = 0;
    std::uint32_t seed = 0;
    std::string idea;
    solver::Puzzle puzzle;  // fixed cells (entry 0 on square (0, 0)) and tray pieces, unturned
    std::vector<int> templates;
    std::vector<std::vector<int>> tiles;      // tile codes per tray piece
    std::vector<std::vector<int>> dirs;       // direction codes per tray piece
    std::vector<solver::Placement> solution;  // tray order; places piece by piece
    Tray tray;
    Rating rating;
};

// The piece templates by index, as the table's block_type numbers them.
using Templates = std::vector<PieceShapeInfo>;

// One candidate from one seed; none when the construction got stuck.
std::optional<Level> Build(const Recipe& recipe, const Templates& templates, std::uint32_t seed);
// Rates the candidate with the solver and says whether it is what the recipe asks for.
bool Rate(const Recipe& recipe, Level& level);
// The same text for two levels exactly when one is the other under a symmetry of the board
// (pieces turn freely in play, so only a mirror changes them).
std::string Signature(const solver::Puzzle& puzzle);

// Tray numbers that keep every piece, cable anchor and cable base on screen, or none.
std::optional<Tray> LayOutTray(const std::vector<const PieceShapeInfo*>& pieces);

// Output files, byte for byte, in the shipped format.
std::string TableText(const std::vector<Level>& levels);
std::string LevelText(const Level& level);
std::string SeedsText(const std::vector<Level>& levels);
std::string ReadmeText(const std::vector<Level>& levels);

}  // namespace generator
