// plugboard-solve: rates every level of an assets folder with the solver.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/solver/LevelSet.h"

namespace {

// Searches each level twice, once with the pieces in free order and once in tray order, then
// replays the level file's own answer and prints one line per level. The exit status is 0 when the
// free search solves every level, 1 when it leaves one unsolved or an exception ends the run, and
// 2 for a bad command line.
int Usage() {
    std::fprintf(stderr, "usage: plugboard-solve ASSETS_DIR [--cap N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    solver::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cap" && i + 1 < argc) {
            options.solutionCap = std::atoi(argv[++i]);
            // atoi gives 0 for text that is not a number, so this catches that as well.
            if (options.solutionCap < 1) return Usage();
        } else if (dir.empty() && arg.rfind("--", 0) != 0) {
            dir = arg;
        } else {
            return Usage();
        }
    }
    if (dir.empty()) return Usage();
    try {
        const solver::LevelSet set = solver::LoadLevelSet(dir);
        int unsolvable = 0;
        for (const solver::LevelEntry& level : set.levels) {
            const solver::Result all = solver::Solve(level.puzzle, options);
            solver::Options inOrder = options;
            inOrder.trayOrder = true;
            // Only a yes or no is wanted for tray order, so the first solution is enough.
            inOrder.solutionCap = 1;
            const solver::Result tray = solver::Solve(level.puzzle, inOrder);
            // The empty test is needed because PlaysThrough accepts a list with no steps.
            const bool own =
                !level.solution.empty() && solver::PlaysThrough(level.puzzle, level.solution);
            if (!all.solvable) ++unsolvable;
            std::printf(
                "level %d: %s, %d%s solutions, %llu nodes%s, tray order %s, own solution %s\n",
                level.id, all.solvable ? "solvable" : "UNSOLVABLE", all.solutions,
                all.capped ? "+" : "", static_cast<unsigned long long>(all.nodes),
                all.complete ? "" : " (node cap)", tray.solvable ? "solvable" : "unsolvable",
                own ? "plays" : "FAILS");
        }
        return unsolvable == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plugboard-solve: %s\n", e.what());
        return 1;
    }
}
