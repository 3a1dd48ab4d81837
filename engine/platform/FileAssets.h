// Reads streaming assets as plain files (desktop and headless).
#pragma once

#include "engine/platform/Platform.h"

namespace engine {

AssetText ReadTextFile(const std::string& path);

}  // namespace engine
