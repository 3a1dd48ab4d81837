// The record of one level as read from the level table.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class LevelConfigInfo {
public:
    std::int32_t levelID = 0;
    std::int32_t blockNum = 0;
    // Piece template index of each tray piece, in tray order.
    std::vector<std::int32_t> blockTypes;
    // Per tray piece (position from 0): the tile code of each template cell.
    std::map<std::int32_t, std::vector<std::int32_t>> tileTypes;
    // Per tray piece (position from 0): the direction code of each template cell.
    std::map<std::int32_t, std::vector<std::int32_t>> tileDirs;
};
