// The game screen's mascot (a round sea-glass critter that munches plugs) and the glow ring
// that turns behind it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

// The mascot's sprites and the ring's, by sprite name.
std::vector<std::pair<std::string, std::function<Image()>>> MascotSprites();

// skeletons/mascot.json: "stand" (breath, bobbing hands, a blink; looping) and "eat" (a plug
// drops into its mouth, three chomps, happy eyes); 0.5 s crossfades either way.
std::string MascotSkeletonJson();

}  // namespace assetgen
