// PNG encoding of canvases and whole-file writes for the generated assets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

// The PNG file bytes of an image (8-bit RGBA, straight alpha).
std::vector<std::uint8_t> EncodePng(const Image& image);

// Writes bytes to a file, creating its folders; throws std::runtime_error naming the path.
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
void WriteFileText(const std::string& path, const std::string& text);

}  // namespace assetgen
