// A row of the level list: four level entries and the row's number.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Label.h"
#include "engine/ui/RecyclingScrollList.h"
#include "game/screens/levelselect/ItemData.h"
#include "game/screens/levelselect/LevelObject.h"

class LevelItem : public engine::ScrollCell {
public:
    // The cell's visuals stand this far below its root, which each placement raises by as much
    // (plus the normalized position), so the row shows where the list puts it.
    static constexpr float kRaise = 892;

    engine::Handle<engine::Label> message;  // the row's number
    std::vector<engine::Handle<LevelObject>> levelObjects;

    void UpdateContent(const ItemData& itemData);
    void UpdateContent(int index) override;
    void UpdatePosition(float normalizedPosition, float localPosition) override;

protected:
    // Finds the entries: the children named "levelObject" of the cell's first child, in order.
    void Awake() override;
};
