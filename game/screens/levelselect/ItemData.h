// One row of the level list, the context the list shares with its cells, and where a row lands
// in the viewport when the list moves to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/RecyclingScrollList.h"

class ItemData {
public:
    ItemData(std::string _levelName, std::int32_t _levelIndex)
        : levelName_(std::move(_levelName)), levelIndex_(_levelIndex) {}

    // The row number as text; nothing shows it.
    const std::string& levelName() const { return levelName_; }
    // The row number.
    std::int32_t levelIndex() const { return levelIndex_; }

private:
    // Read-only once made; kept assignable so a list of rows can be replaced whole.
    std::string levelName_;
    std::int32_t levelIndex_;
};

class Context : public engine::ScrollListContext {
public:
    std::int32_t SelectedIndex = -1;                  // the row last moved to; cells do not read it
    std::function<void(std::int32_t)> OnCellClicked;  // stored, never called
};

enum class Alignment { Upper = 0, Middle = 1, Lower = 2 };
