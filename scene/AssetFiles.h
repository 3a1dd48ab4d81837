// Reading the designer's files in assets/: piece templates, level templates, sound records.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Math.h"
#include "engine/platform/AssetSource.h"
#include "engine/render/Color.h"
#include "game/leveldata/LevelSet.h"

namespace scene {

// A file in assets/ that cannot be used; the message names the file and what is wrong.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PieceTemplateData {
    std::string name;
    int columns = 1, rows = 1;
    std::string sprite;       // background image
    engine::Vector2 plug;     // cable end, relative to the piece's centre
    std::vector<int> hidden;  // cells (grid order) that are hidden Wall cells, ascending
};

struct FixedCellData {
    engine::Vector2Int square;
    int blockType = 0;  // BlockType number
    int plugType = 0;   // PlugType number
    int dir = 0;        // Dir number
};

struct LevelTemplateData {
    int id = 0;
    std::string file;  // where it was read from
    // Set by ReadLevelTemplates only: no such file, or why the file cannot be used.
    bool missing = false;
    std::string problem;
    std::vector<FixedCellData> fixed;  // entry 0 on square (0, 0)
    std::vector<engine::Vector2> answerPosition;
    std::vector<float> answerDirection;
    // Tray numbers; unset fields keep the defaults.
    bool hasTray = false;
    engine::Vector2 blockStartPos{-2.7f, -5.5f};
    float w_gap = 0.1f, h_gap = 0.3f, blockLen = 2.8f, blockHeight = 2.4f;
};

struct SoundRecordData {
    std::string use;
    std::string clip;  // file in assets/sounds
    // Seconds, as written (the game plays it as a float; the asset tool synthesises this long).
    double length = 0;
    float volume = 1;
    bool playOnAwake = false;
    bool loop = false;
};

// Colours the code needs from the art (assets/sprites/palette.json); defaults when absent.
struct PaletteData {
    engine::Color background{0.80f, 0.88f, 0.84f, 1};
    engine::Color cable{0.31f, 0.36f, 0.48f, 1};
};

// Every reader takes the asset source the game reads; messages name the entry as it does
// (Describe). Those taking a folder or archive's path open one for the call (the tools, tests).
PaletteData LoadPalette(const engine::AssetSource& assets);

// pieces.json
std::vector<PieceTemplateData> LoadPieceTemplates(const engine::AssetSource& assets);
std::vector<PieceTemplateData> LoadPieceTemplates(const std::string& assetsDir);
// The templates' shapes, as the level set check and the level generator take them.
std::vector<PieceShapeInfo> PieceShapes(const std::vector<PieceTemplateData>& pieces);
// levels/level_NNN.json for N = 1, 2, ... until the first missing entry.
std::vector<LevelTemplateData> LoadLevelTemplates(const engine::AssetSource& assets);
std::vector<LevelTemplateData> LoadLevelTemplates(const std::string& assetsDir);
// levels/level_NNN.json for N = 1 to `count`, entry N - 1 for level N. A file that is
// missing or cannot be used keeps its place, with `problem` saying why (and its data empty), so
// a bad or missing level never shifts or cuts the ones after it.
std::vector<LevelTemplateData> ReadLevelTemplates(const engine::AssetSource& assets, int count);
std::vector<LevelTemplateData> ReadLevelTemplates(const std::string& assetsDir, int count);
LevelTemplateData LoadLevelTemplate(const engine::AssetSource& assets, const std::string& entry);
// The same from the file's text, read from `path` (what messages name).
LevelTemplateData ParseLevelTemplate(std::string_view text, const std::string& path);
// sounds/sounds.json
std::vector<SoundRecordData> LoadSoundRecords(const engine::AssetSource& assets);

// Reads the skeleton of a decoration the game can do without (the splash's logo, a board
// character, the mascot): nullptr when the entry is missing (`missing` set) or cannot be used,
// with `problem` naming the file and what is wrong, so the caller warns once and draws a
// stand-in.
std::unique_ptr<engine::SkeletonData> ReadDecorationSkeleton(const engine::AssetSource& assets,
                                                             const std::string& entry,
                                                             bool& missing, std::string& problem);

// "levels/level_NNN.json", and the file under a folder (where the level generator writes it).
std::string LevelTemplateEntry(int id);
std::string LevelTemplatePath(const std::string& assetsDir, int id);

}  // namespace scene
