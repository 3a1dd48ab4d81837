// The game's sprites, each drawn from the palette into a fresh canvas.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scene/AssetFiles.h"
#include "tools/assetgen/Raster.h"

namespace assetgen {

inline constexpr int kCellPixels = 128;

enum class Connector { Double, Triple, Cross };

Image RenderBackground();
Image RenderBoardSquare();
Image RenderWall();
Image RenderEmptyCell();
// Unturned connectors face down: a double on the vertical axis, a triple pointing down.
Image RenderSlot(Connector kind);
Image RenderPlug(Connector kind);
// A board square with a fixed connector on it.
Image RenderBoardSlot(Connector kind);
Image RenderBoardPlug(Connector kind);
// One raised tile, 128 px per cell, hidden cells left transparent. Hidden cells are grid
// indices, column + row * columns, with rows counted from the bottom.
Image RenderPiece(const scene::PieceTemplateData& piece, Color color);
Image RenderCableBase();
Image RenderCableHead();
Image RenderSpark();
Image RenderFinish();
Image RenderPointer();
// Board characters 0..4, one per group of five levels.
Image RenderCharacter(int index);

inline constexpr int kCharacterCount = 5;

// Every sprite that does not depend on the piece templates, by sprite name.
std::vector<std::pair<std::string, std::function<Image()>>> FixedSprites();

// The screens' sprites: cards, buttons, icons, switches, level entries, the title banner and
// the level number's digits.
std::vector<std::pair<std::string, std::function<Image()>>> UiSprites();

}  // namespace assetgen
