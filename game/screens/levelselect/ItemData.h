// One row of the level list, the context the list shares with its cells, and where a row lands
// in the viewport when the list moves to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ItemData {
public:
    ItemData(std::string _levelName, std::int32_t _levelIndex)
        : levelName(std::move(_levelName)), levelIndex(_levelIndex) {}

    const std::string levelName;    // the row number as text; nothing shows it
    const std::int32_t levelIndex;  // the row number
};

class Context {
public:
    std::int32_t SelectedIndex = -1;                  // the row last moved to; cells do not read it
    std::function<void(std::int32_t)> OnCellClicked;  // stored, never called
};

enum class Alignment { Upper = 0, Middle = 1, Lower = 2 };
