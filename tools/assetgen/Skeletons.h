// The skeletons the game animates: the splash logo, the five board characters and the mascot.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

// Every skeleton file as (name, JSON text): "splash", "character_0" .. "character_4" and
// "mascot".
std::vector<std::pair<std::string, std::string>> SkeletonFiles();

// Writes ASSETS_DIR/skeletons/<name>.json for every skeleton.
void GenerateSkeletons(const std::string& assetsDir, std::ostream& log);

// The sprites only the skeletons use, by sprite name.
std::vector<std::pair<std::string, std::function<Image()>>> SkeletonSprites();

}  // namespace assetgen
