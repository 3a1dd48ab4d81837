// The level list: the recycling list specialised for rows of level entries.
#pragma once

#include <functional>
#include <vector>

#include "engine/ui/RecyclingScrollList.h"
#include "game/screens/levelselect/ItemData.h"

class ScrollView : public engine::RecyclingScrollList {
public:
    ScrollView() { SetContext(std::make_unique<::Context>()); }

    // Row height along the list; the template may set another before the list wakes.
    float cellSize = 100;
    // The cell template is the list's own (`cellTemplate`); its root carries a LevelItem.
    const engine::Template& CellPrefab() const { return cellTemplate; }
    float CellSizeOf() const { return CellSize(); }

    int DataCount() const { return engine::RecyclingScrollList::DataCount(); }
    float PaddingTop() const { return PaddingHead(); }
    void PaddingTop(float v) { SetPaddingHead(v); }
    float PaddingBottom() const { return PaddingTail(); }
    void PaddingBottom(float v) { SetPaddingTail(v); }
    float Spacing() const { return engine::RecyclingScrollList::Spacing(); }
    void Spacing(float v) { SetSpacing(v); }

    // Takes the rows and refreshes the cells in view.
    void UpdateData(const std::vector<ItemData>& items);
    // The row `index` shows (valid until the next UpdateData); nullptr outside the rows.
    const ItemData* Item(int index) const;

    void ScrollTo(int index, float duration, engine::Ease easing, Alignment alignment);
    void JumpTo(int index, Alignment alignment);
    // Stores the callback in the context; nothing calls it.
    void OnCellClicked(std::function<void(int)> callback);

    ::Context& context() const { return static_cast<::Context&>(*RecyclingScrollList::context()); }

    static float GetAlignment(Alignment alignment);

protected:
    void Awake() override;

private:
    void UpdateSelection(int index);
    std::vector<ItemData> items_;
};
