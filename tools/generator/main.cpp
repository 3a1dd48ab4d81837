// plugboard-generate: writes the shipped level set (table, level files, seeds, curve table).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "game/levelgen/Endless.h"
#include "scene/AssetFiles.h"
#include "tools/generator/Generate.h"

namespace {

// Returns the exit code so that callers can write "return Usage()". 2 stands for a wrong command
// line, 1 for work that failed.
int Usage() {
    std::fprintf(
        stderr,
        "usage: plugboard-generate --out DIR [--seeds FILE] [--templates DIR]\n"
        "       plugboard-generate --explore ID [--tries N | --show SEED] [--templates DIR]\n"
        "       plugboard-generate --endless FROM-TO --out DIR [--templates DIR]\n"
        "       plugboard-generate --daily YYYY-MM-DD --out DIR [--templates DIR]\n"
        "  --templates: the folder holding pieces.json (default: the --out folder, or\n"
        "  assets with --explore, --endless and --daily)\n"
        "  --endless: endless steps FROM to TO as levels 1, 2, ...; --daily: that day's puzzle\n"
        "  as level 1; both write the level table and level files\n");
    return 2;
}

// Reads the bytes unchanged; an empty file gives an empty string. A file that cannot be opened
// throws, which main turns into a message and exit code 1.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Two characters a cell: kind (d, t, x; upper case for a plug) and facing; ## for a wall.
std::string CellText(const solver::Cell& c) {
    // Walls and empty cells print as ## and .. whatever their kind and facing hold, so they are
    // handled before those are looked up.
    if (c.type == solver::kWall) return "##";
    if (c.type == solver::kNone) return "..";
    const char kinds[] = "?dtx";
    const char facings[] = "v<^>";
    // The mask keeps the index within the four characters of the table, as it does for the facing
    // below. A plug of kind 1 facing 2 prints as D^, and a socket with the same values as d^.
    char k = kinds[c.kind & 3];
    if (c.type == solver::kPlug) k = static_cast<char>(k - 'a' + 'A');
    return std::string{k, facings[c.dir & 3]};
}

// The board before and after the level's own solution, and the tray pieces.
void Show(const generator::Level& level) {
    // Both boards begin with the fixed cells; only the second receives the solution's placements,
    // each turned first and then put down in the order the solution lists them.
    solver::Board start(level.puzzle.fixed), end(level.puzzle.fixed);
    for (const solver::Placement& p : level.solution) {
        end.Place(solver::Turned(level.puzzle.pieces[static_cast<std::size_t>(p.piece)], p.turns),
                  p.x, p.y);
    }
    std::printf("level %d (seed %u): %d%s solutions, %llu nodes\n", level.id, level.seed,
                level.rating.solutions, level.rating.capped ? "+" : "",
                static_cast<unsigned long long>(level.rating.nodes));
    // Rows are printed from the highest y down, so y grows upward on the screen.
    for (int y = solver::kBoardSize - 1; y >= 0; --y) {
        std::string a, b;
        for (int x = 0; x < solver::kBoardSize; ++x) {
            a += CellText(start.Top(x, y)) + " ";
            b += CellText(end.Top(x, y)) + " ";
        }
        std::printf("  %s   %s\n", a.c_str(), b.c_str());
    }
    for (std::size_t k = 0; k < level.puzzle.pieces.size(); ++k) {
        const solver::Piece& p = level.puzzle.pieces[k];
        // Takes the placement by tray position, where the loop above went by the placement's own
        // piece number. The solution must therefore hold one placement per piece, in tray order.
        const solver::Placement& at = level.solution[k];
        std::printf("  piece %zu (%dx%d) -> turns %d at (%d, %d):", k, p.columns, p.rows, at.turns,
                    at.x, at.y);
        // Prints the piece as it lies in the tray, unturned, top row first, with a space between
        // rows. Cells are stored row by row: in a piece of 3 columns, column 2 of row 1 is cell 2
        // + 1 * 3 = 5.
        for (int r = p.rows - 1; r >= 0; --r) {
            std::printf(" ");
            for (int c = 0; c < p.columns; ++c) {
                std::printf("%s",
                            CellText(p.cells[static_cast<std::size_t>(c + r * p.columns)]).c_str());
            }
        }
        std::printf("\n");
    }
}

// Rates many seeds of one recipe, for tuning the curve.
int Explore(const generator::Templates& templates, int id, int tries, std::int64_t show) {
    const generator::Recipe* recipe = nullptr;
    for (const generator::Recipe& r : generator::Curve()) {
        // The pointer stays valid after the loop because the curve is a static vector that is
        // built once.
        if (r.id == id) recipe = &r;
    }
    if (recipe == nullptr) return Usage();
    int built = 0, accepted = 0;
    // A negative value means that no single seed was asked for. The seed is used as given, without
    // adding the level's offset, so it has to be the full number, such as 7000012 for try 12 of
    // level 7.
    if (show >= 0) {
        auto level = generator::Build(*recipe, templates, static_cast<std::uint32_t>(show));
        if (!level) return 1;
        std::printf("%s\n", generator::Rate(*recipe, *level) ? "accepted" : "rejected");
        Show(*level);
        return 0;
    }
    for (int a = 0; a < tries; ++a) {
        // Uses the same numbering as the search in Generate. The first seed accepted here is the
        // one that search would take, unless its layout repeats an earlier level, which is not
        // checked here.
        const std::uint32_t seed =
            static_cast<std::uint32_t>(id) * 1'000'000u + static_cast<std::uint32_t>(a);
        auto level = generator::Build(*recipe, templates, seed);
        // A seed that builds nothing prints no line; it shows only as the gap between tries and
        // built in the summary.
        if (!level) continue;
        ++built;
        const bool ok = generator::Rate(*recipe, *level);
        accepted += ok;
        std::printf("seed %u: %s %d%s solutions, %llu nodes\n", seed, ok ? "ACCEPT" : "reject",
                    level->rating.solutions, level->rating.capped ? "+" : "",
                    static_cast<unsigned long long>(level->rating.nodes));
    }
    std::printf("%d tries, %d built, %d accepted\n", tries, built, accepted);
    return 0;
}

// "FROM-TO" with 1 <= FROM <= TO.
bool ParseSteps(const std::string& text, int& from, int& to) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    // The first number must end exactly at the dash, which refuses "3x-5" and also a leading minus
    // sign: in "-5-7" the first dash is at 0, but the number ends at 2.
    if (end != text.c_str() + dash) return false;
    const long b = std::strtol(text.c_str() + dash + 1, &end, 10);
    // The second number must run to the end of the text. A missing one, as in "3-", reads as 0 and
    // fails b < a. The upper limit keeps both values well within int, and the outputs are set only
    // once everything has passed.
    if (*end != '\0' || a < 1 || b < a || b > 1'000'000) return false;
    from = static_cast<int>(a);
    to = static_cast<int>(b);
    return true;
}

// Made levels, numbered from 1 so that what reads the shipped set reads them.
int WriteMade(const generator::Templates& templates, const std::string& out, int from, int to,
              const std::optional<generator::CivilDate>& day) {
    std::vector<generator::Level> levels;
    for (int step = from; step <= to; ++step) {
        // The step and the level number are separate: --endless 5-7 makes steps 5, 6 and 7 as
        // levels 1, 2 and 3.
        const int id = static_cast<int>(levels.size()) + 1;
        // The date's seed does not depend on the step, so a daily call passes the same step as
        // from and to and makes one level.
        const std::uint32_t seed = day ? generator::DailySeed(*day) : generator::EndlessSeed(step);
        levels.push_back(generator::MakeLevel(step, seed, templates, id));
        const generator::Level& l = levels.back();
        std::fprintf(stderr, "level %d: step %d, seed %s, %zu pieces, %d layouts, %llu nodes\n", id,
                     step, generator::SeedText(seed).c_str(), l.puzzle.pieces.size(),
                     l.rating.layouts, static_cast<unsigned long long>(l.rating.nodes));
    }
    // Files are written only after every level has been made, so an exception while making one
    // leaves the folder as it was.
    generator::WriteLevelFiles(out, levels);
    std::fprintf(stderr, "wrote %zu levels to %s\n", levels.size(), out.c_str());
    return 0;
}

}  // namespace

// Reads all options first, refuses combinations that do not go together, loads the piece shapes
// and then runs one mode: explore, endless, daily or, with none of these, the shipped set.
// Exceptions from loading or making levels end in one message and exit code 1.
int main(int argc, char** argv) {
    std::string out, seedsPath, templatesDir;
    std::string endless, daily;
    int explore = 0, tries = 200;
    // 64 bits hold every 32-bit seed and still leave -1 free to mean "not given".
    std::int64_t show = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a last argument without one is refused before its name is
        // even looked at.
        if (i + 1 >= argc) return Usage();
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--seeds") {
            seedsPath = argv[++i];
        } else if (arg == "--templates") {
            templatesDir = argv[++i];
        } else if (arg == "--endless") {
            endless = argv[++i];
        } else if (arg == "--daily") {
            daily = argv[++i];
        } else if (arg == "--explore") {
            explore = std::atoi(argv[++i]);
        } else if (arg == "--show") {
            show = std::atoll(argv[++i]);
        } else if (arg == "--tries") {
            tries = std::atoi(argv[++i]);
        } else {
            return Usage();
        }
    }
    try {
        if (explore == 0 && out.empty()) return Usage();
        const bool made = !endless.empty() || !daily.empty();
        // Here at least one of the two is set, so the comparison is true exactly when both are.
        // Made levels derive their seeds from the step or the date, so a seeds file is refused as
        // well.
        if (made && (!endless.empty() == !daily.empty() || explore > 0 || !seedsPath.empty()))
            return Usage();
        if (templatesDir.empty()) templatesDir = explore > 0 || made ? "assets" : out;
        const generator::Templates templates =
            scene::PieceShapes(scene::LoadPieceTemplates(templatesDir));
        if (explore > 0) return Explore(templates, explore, tries, show);
        if (!endless.empty()) {
            int from = 0, to = 0;
            if (!ParseSteps(endless, from, to)) {
                std::fprintf(stderr, "plugboard-generate: --endless takes FROM-TO, steps from 1\n");
                return 2;
            }
            return WriteMade(templates, out, from, to, std::nullopt);
        }
        if (!daily.empty()) {
            const auto day = generator::ParseDate(daily);
            if (!day) {
                std::fprintf(stderr, "plugboard-generate: --daily takes a date YYYY-MM-DD\n");
                return 2;
            }
            const int step = generator::DailyStep(*day);
            return WriteMade(templates, out, step, step, day);
        }

        std::vector<generator::SeedRecord> seeds;
        if (!seedsPath.empty()) seeds = generator::ParseSeeds(ReadFile(seedsPath));
        // A null pointer, not an empty list, asks for a search. An empty list would count as
        // recorded seeds and fail at level 1 for want of its record.
        const auto levels =
            generator::Generate(templates, seedsPath.empty() ? nullptr : &seeds, &std::cerr);
        generator::WriteFiles(out, levels);
        std::fprintf(stderr, "wrote %zu levels to %s\n", levels.size(), out.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plugboard-generate: %s\n", e.what());
        return 1;
    }
}
