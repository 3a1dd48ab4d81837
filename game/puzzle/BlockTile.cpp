// BlockTile: board position bookkeeping.
#include "game/puzzle/BlockTile.h"

// Stores a cell's square; links are dropped off the board, otherwise left alone.
void BlockTile::SetPos(bool onBoard, int x, int y) {
    isOnBoard = onBoard;
    onBoardPos = {x, y};
    if (!onBoard) {
        down_BlockTile.reset();
        up_BlockTile.reset();
    }
}
