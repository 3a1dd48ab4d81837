// SDL's reader interface over an asset stream, for SDL's and libpng's readers.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/AssetSource.h"

struct SDL_RWops;

namespace engine {

// Takes the stream; SDL_RWclose frees both. Never null.
SDL_RWops* RWopsFromAsset(std::unique_ptr<AssetStream> stream);

// Opens the entry as SDL_RWops; nullptr with `error` set (naming the entry) when it cannot be.
SDL_RWops* OpenAssetRWops(const AssetSource& assets, const std::string& entry, std::string& error);

}  // namespace engine
