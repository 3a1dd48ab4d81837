// Assets folder to solver puzzles, and the conversions between a placement and the level
// file's solution numbers.
#include "tools/solver/LevelSet.h"

#include <stdexcept>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/leveldata/LevelConfigTable.h"

namespace solver {

// Takes the size from the template and the contents from the row's codes, which are looked up by
// tray position k. Each failure throws with the level and piece in its message, so a bad table row
// can be found.
Piece PieceOf(const LevelConfigInfo& row, int k,
              const std::vector<scene::PieceTemplateData>& templates) {
    const std::string where =
        "level " + std::to_string(row.levelID) + " piece " + std::to_string(k);
    if (k < 0 || static_cast<std::size_t>(k) >= row.blockTypes.size()) {
        throw std::runtime_error(where + ": no such piece");
    }
    const int t = row.blockTypes[static_cast<std::size_t>(k)];
    if (t < 0 || static_cast<std::size_t>(t) >= templates.size()) {
        throw std::runtime_error(where + ": no piece template " + std::to_string(t));
    }
    const scene::PieceTemplateData& tmpl = templates[static_cast<std::size_t>(t)];
    auto types = row.tileTypes.find(k);
    auto dirs = row.tileDirs.find(k);
    // Both entries must exist for the piece, although either list may be shorter than the
    // template.
    if (types == row.tileTypes.end() || dirs == row.tileDirs.end()) {
        throw std::runtime_error(where + ": no tile or direction codes");
    }
    Piece p;
    p.columns = tmpl.columns;
    p.rows = tmpl.rows;
    const std::size_t cells = static_cast<std::size_t>(tmpl.columns * tmpl.rows);
    // A 3 by 2 template has 6 cells, so 7 codes throw, while 4 codes fill cells 0 to 3 and leave 4
    // and 5 blank.
    if (types->second.size() > cells || dirs->second.size() > cells) {
        throw std::runtime_error(where + ": more codes than template cells");
    }
    // Cells without a code keep the template's blank, facing down.
    for (std::size_t i = 0; i < cells; ++i) {
        // The two lists are filled up independently: a cell may have a type code and still take
        // the default direction 0.
        const int code = i < types->second.size() ? types->second[i] : -1;
        Cell c = CellFromCodes(code, i < dirs->second.size() ? dirs->second[i] : 0);
        p.cells.push_back(c);
    }
    return p;
}

LevelSet LoadLevelSet(const std::string& assetsDir) {
    LevelSet set;
    set.templates = scene::LoadPieceTemplates(assetsDir);
    set.levelFiles = scene::LoadLevelTemplates(assetsDir);
    engine::HeadlessPlatform platform(assetsDir);
    LevelConfigTable table;
    table.InitTableInfo(platform);
    // Ids are asked for from 1 until the table has none, so a gap ends the reading. Rows are
    // copied because the table is local to this function.
    for (int id = 1; const LevelConfigInfo* row = table.GetLevelInfo(id); ++id)
        set.rows.push_back(*row);

    // Rows and files are paired by position, and the surplus of the longer list gets no entry: 50
    // rows and 48 files give 48 levels. Both lists are still returned at full length.
    const std::size_t count = std::min(set.rows.size(), set.levelFiles.size());
    for (std::size_t i = 0; i < count; ++i) {
        const LevelConfigInfo& row = set.rows[i];
        const scene::LevelTemplateData& file = set.levelFiles[i];
        LevelEntry entry;
        entry.id = row.levelID;
        for (const scene::FixedCellData& f : file.fixed) {
            entry.puzzle.fixed.push_back(
                {f.square.x, f.square.y, {f.blockType, f.plugType, f.dir}});
        }
        for (std::size_t k = 0; k < row.blockTypes.size(); ++k) {
            entry.puzzle.pieces.push_back(PieceOf(row, static_cast<int>(k), set.templates));
        }
        // With a different number of answers the solution stays empty, but the puzzle itself is
        // still added.
        if (file.answerPosition.size() == entry.puzzle.pieces.size()) {
            for (std::size_t k = 0; k < entry.puzzle.pieces.size(); ++k) {
                auto p = PlacementOf(entry.puzzle.pieces[k], static_cast<int>(k),
                                     file.answerPosition[k], file.answerDirection[k]);
                // One placement that cannot be converted discards those already gathered. The
                // solution is thus either complete, with element k belonging to piece k, or empty.
                if (!p) {
                    entry.solution.clear();
                    break;
                }
                entry.solution.push_back(*p);
            }
        }
        set.levels.push_back(std::move(entry));
    }
    return set;
}

}  // namespace solver
