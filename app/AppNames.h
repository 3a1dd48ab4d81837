// The names the game goes by on the system: its window's title and its per-user data folder.
#pragma once

#include "engine/platform/sdl/SdlPlatform.h"

namespace app {

inline constexpr const char* kTitle = "Plugboard";
// Where a player's progress has always been kept (on Linux ~/.local/share/Plugboard/plugboard/,
// SDL's folder for the two): renaming either would lose it on the next upgrade.
inline constexpr const char* kOrganisation = "Plugboard";
inline constexpr const char* kDataFolder = "plugboard";

// Gives the window the game's title and, without a data folder of its own, the game's.
inline void NameTheGame(engine::SdlWindowOptions& w) {
    w.title = kTitle;
    w.organisation = kOrganisation;
    w.dataFolder = kDataFolder;
}

}  // namespace app
