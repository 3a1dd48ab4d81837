// The one palette every generated sprite draws from, and its JSON listing for the game.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

struct Palette {
    Color backgroundTop;
    Color backgroundBottom;
    Color background;  // the clear colour behind everything
    Color pattern;
    Color board;
    Color boardEdge;
    Color wall;
    Color socket;
    Color socketHole;
    Color plug;
    Color plugLight;
    Color plugShade;
    Color cable;
    Color ink;  // outlines, eyes
    Color glow;
    Color blush;
    std::vector<Color> characters;
    Color cream;  // cards and numerals
    Color fresh;  // a switch that is on
    Color muted;  // a switch that is off
};

const Palette& Colors();

// The colour of the index-th piece template: even hue steps, taken in golden-angle order so
// neighbouring templates never look alike.
Color PieceColor(int index);

// palette.json: colours by role, piece colours by template name.
std::string PaletteJson(const std::vector<std::string>& pieceNames);

}  // namespace assetgen
