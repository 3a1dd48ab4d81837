// Writes every generated sprite, the palette listing and every sound into an assets folder.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "scene/AssetFiles.h"

namespace assetgen {

// The piece templates and sound records, read as the game reads them (scene::AssetError names
// the file and what is wrong); the tool also refuses a sprite or clip name that would write
// outside its folder and a sound it cannot synthesise (no longer than 300 s).
std::vector<scene::PieceTemplateData> ReadPieces(const std::string& assetsDir);
std::vector<scene::SoundRecordData> ReadSounds(const std::string& assetsDir);

// Renders the sprites named by the fixed list and by ASSETS_DIR/pieces.json into
// ASSETS_DIR/sprites/<name>.png, plus ASSETS_DIR/sprites/palette.json and the skeletons that
// animate the sprites, ASSETS_DIR/skeletons/<name>.json.
void GenerateSprites(const std::string& assetsDir, std::ostream& log);

// Synthesises ASSETS_DIR/sounds/<clip> for every record of ASSETS_DIR/sounds/sounds.json.
void GenerateSounds(const std::string& assetsDir, std::ostream& log);

}  // namespace assetgen
