// Writes every generated sprite, the palette listing and every sound into an assets folder.
#pragma once

#include <ostream>
#include <string>

namespace assetgen {

// Renders the sprites named by the fixed list and by ASSETS_DIR/pieces.json into
// ASSETS_DIR/sprites/<name>.png, plus ASSETS_DIR/sprites/palette.json and the skeletons that
// animate the sprites, ASSETS_DIR/skeletons/<name>.json.
void GenerateSprites(const std::string& assetsDir, std::ostream& log);

// Synthesises ASSETS_DIR/sounds/<clip> for every record of ASSETS_DIR/sounds/sounds.json.
void GenerateSounds(const std::string& assetsDir, std::ostream& log);

}  // namespace assetgen
