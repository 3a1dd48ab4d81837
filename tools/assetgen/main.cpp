// plugboard-assetgen: regenerates the game's sprites and sounds into an assets folder.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "tools/assetgen/AssetGen.h"

// Exit codes: 0 when the requested assets were generated, 1 when generation threw, 2 for wrong
// usage.
int main(int argc, char** argv) {
    std::string out;
    bool sprites = true;
    bool sounds = true;
    for (int i = 1; i < argc; ++i) {
        // An "--out" with no value after it fails this test and ends in the last branch as an
        // unknown argument.
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--sprites-only") == 0) {
            sounds = false;
        } else if (std::strcmp(argv[i], "--sounds-only") == 0) {
            sprites = false;
        } else {
            // Clearing the folder, even one already read, makes the check below print the usage
            // text.
            out.clear();
            break;
        }
    }
    // Giving both "only" flags switches both halves off, which counts as wrong usage.
    if (out.empty() || (!sprites && !sounds)) {
        std::cerr << "usage: plugboard-assetgen --out ASSETS_DIR [--sprites-only | --sounds-only]\n"
                     "  reads ASSETS_DIR/pieces.json and ASSETS_DIR/sounds/sounds.json and writes\n"
                     "  ASSETS_DIR/sprites/*.png, ASSETS_DIR/sprites/palette.json and the clips\n";
        return 2;
    }
    try {
        if (sprites) assetgen::GenerateSprites(out, std::cout);
        if (sounds) assetgen::GenerateSounds(out, std::cout);
    } catch (const std::exception& e) {
        std::cerr << "plugboard-assetgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
