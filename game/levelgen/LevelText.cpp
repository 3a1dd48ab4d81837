// The generator's output files, written by hand so that the bytes depend on nothing but the
// levels (no locale, no float printing, fixed member order).
#include <cmath>
#include <cstdlib>

#include "game/levelgen/Generator.h"

namespace generator {
namespace {

// A number given in hundredths, printed without trailing zeros: -290 -> "-2.9", 100 -> "1".
std::string Hundredths(int v) {
    // The sign is written separately because -50 / 100 is 0, which would lose it: -50 has to give
    // "-0.5".
    std::string s = v < 0 ? "-" : "";
    const int a = std::abs(v);
    s += std::to_string(a / 100);
    const int frac = a % 100;
    if (frac != 0) {
        s += '.';
        // The tenths digit is written even when it is 0, so 205 gives "2.05"; the second digit is
        // left off when 0, so 230 gives "2.3".
        s += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
    }
    return s;
}

// Rounds instead of truncating, since a value such as 2.9 has no exact float and could otherwise
// come out one hundredth short.
int ToHundredths(float v) {
    return static_cast<int>(std::lround(v * 100.0f));
}

// An empty list gives an empty string, and no separator follows the last number.
std::string Joined(const std::vector<int>& v, const char* sep) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i > 0) s += sep;
        s += std::to_string(v[i]);
    }
    return s;
}

// Commas part the cells of a piece and bars part the pieces: {{4, 1}, {2}} becomes "4,1|2".
std::string Groups(const std::vector<std::vector<int>>& groups) {
    std::string s;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) s += "|";
        s += Joined(groups[g], ",");
    }
    return s;
}

// Gathers the kinds as bits first, so each is named once and in a fixed order, however the pieces
// are arranged.
std::string KindsOf(const Level& level) {
    int kinds = 0;
    for (const solver::Piece& p : level.puzzle.pieces) {
        for (const solver::Cell& c : p.cells) {
            if (c.type == solver::kPlug) kinds |= 1 << c.kind;
        }
    }
    std::string s;
    const char* names[] = {"", "double", "triple", "cross"};
    for (int k = 1; k <= 3; ++k) {
        if (!(kinds & (1 << k))) continue;
        if (!s.empty()) s += ", ";
        s += names[k];
    }
    return s;
}

}  // namespace

// Templates, tiles and directions are parallel lists in tray order, so entry k of each describes
// the same piece. The piece count is taken from the templates.
std::string TableText(const std::vector<Level>& levels) {
    std::string s =
        "{\n  \"keys\": [\"id\", \"block_num\", \"block_type\", \"block_info\", \"block_dir\"],\n";
    s += "  \"rows\": [\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const Level& l = levels[i];
        s += "    [" + std::to_string(l.id) + ", " + std::to_string(l.templates.size()) + ", \"" +
             Joined(l.templates, "|") + "\", \"" + Groups(l.tiles) + "\", \"" + Groups(l.dirs) +
             "\"]";
        // JSON allows no comma after the last row.
        s += i + 1 < levels.size() ? ",\n" : "\n";
    }
    s += "  ]\n}\n";
    return s;
}

// Expects solution[k] to be the placement of pieces[k], as Build numbers them; a solution in any
// other order would pair pieces with the wrong centres.
std::string LevelText(const Level& level) {
    std::string s = "{\n  \"id\": " + std::to_string(level.id) + ",\n  \"fixed\": [\n";
    for (std::size_t i = 0; i < level.puzzle.fixed.size(); ++i) {
        const solver::FixedCell& f = level.puzzle.fixed[i];
        s += "    {\"square\": [" + std::to_string(f.x) + ", " + std::to_string(f.y) +
             "], \"type\": " + std::to_string(f.cell.type) +
             ", \"kind\": " + std::to_string(f.cell.kind) +
             ", \"dir\": " + std::to_string(f.cell.dir) + "}";
        s += i + 1 < level.puzzle.fixed.size() ? ",\n" : "\n";
    }
    s += "  ],\n  \"answerPosition\": [";
    // Collected in the same loop as the positions, so both arrays have one entry per piece in the
    // same order.
    std::string angles;
    for (std::size_t k = 0; k < level.solution.size(); ++k) {
        const engine::Vector2 c = solver::CentreOf(level.puzzle.pieces[k], level.solution[k]);
        if (k > 0) {
            s += ", ";
            angles += ", ";
        }
        // Appended piece by piece: GCC 12 at -O3 misreads `"[" + std::string` as an overlapping
        // copy.
        s += '[';
        s += Hundredths(ToHundredths(c.x));
        s += ", ";
        s += Hundredths(ToHundredths(c.y));
        s += ']';
        // Cast to a whole number so that no float is printed.
        angles += std::to_string(static_cast<int>(solver::AngleOf(level.solution[k].turns)));
    }
    s += "],\n  \"answerDirection\": [" + angles + "],\n";
    const Tray& t = level.tray;
    // The tray is already in hundredths and needs no rounding: the default start of -270, -550 is
    // written as -2.7, -5.5.
    s += "  \"tray\": {\"blockStartPos\": [" + Hundredths(t.startX) + ", " + Hundredths(t.startY) +
         "], \"w_gap\": " + Hundredths(t.wGap) + ", \"h_gap\": " + Hundredths(t.hGap) +
         ", \"blockLen\": " + Hundredths(t.len) + ", \"blockHeight\": " + Hundredths(t.height) +
         "}\n";
    s += "}\n";
    return s;
}

// Records just the seed beside the id. Remaking a level from it also takes the same recipe and
// templates, as Build draws from all three.
std::string SeedsText(const std::vector<Level>& levels) {
    std::string s = "{\n  \"levels\": [\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        s += "    {\"id\": " + std::to_string(levels[i].id) +
             ", \"seed\": " + std::to_string(levels[i].seed) + "}";
        s += i + 1 < levels.size() ? ",\n" : "\n";
    }
    s += "  ]\n}\n";
    return s;
}

// The figures come from the rating stored in each level, so Rate must have run first; an unrated
// level would show -1 turns and no solutions.
std::string ReadmeText(const std::vector<Level>& levels) {
    std::string s =
        "# The shipped levels\n\n"
        "Written by `plugboard-generate` (tools/generator) together with the level files, the "
        "level\n"
        "table and `seeds.json`; edit the curve in `game/levelgen/Curve.cpp`, not these files.\n"
        "Rebuild the set from the recorded seeds with\n\n"
        "    build/dev/tools/plugboard-generate --out assets --seeds assets/levels/seeds.json\n\n"
        "or search new seeds by leaving `--seeds` out.\n\n"
        "- Kinds: the plug kinds of the level's pieces.\n"
        "- Turns: the fewest taps (quarter turns in all) that any solution needs.\n"
        "- Solutions: final layouts a player can tell apart (the order the pieces go on does\n"
        "  not count, nor which of two alike pieces lies where), among the first 1000 found.\n"
        "- Effort: board states the solver expands, searching every order, turn and square.\n\n"
        "| Level | Pieces | Kinds | New idea | Turns | Walls | Solutions | Effort |\n"
        "|---:|---:|---|---|---:|---:|---:|---:|\n";
    for (const Level& l : levels) {
        // Counts walls among the fixed cells alone. Hidden cells of pieces have the wall type too,
        // but are not walls on the board.
        int walls = 0;
        for (const solver::FixedCell& f : l.puzzle.fixed)
            walls += f.cell.type == solver::kWall;
        // A "+" after the solutions marks a capped count, which is therefore a lower bound.
        s += "| " + std::to_string(l.id) + " | " + std::to_string(l.puzzle.pieces.size()) + " | " +
             KindsOf(l) + " | " + l.idea + " | " + std::to_string(l.rating.fewestTurns) + " | " +
             std::to_string(walls) + " | " + std::to_string(l.rating.layouts) +
             (l.rating.capped ? "+" : "") + " | " + std::to_string(l.rating.nodes) + " |\n";
    }
    return s;
}

}  // namespace generator
