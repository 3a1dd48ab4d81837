// ScrollView: rows, selection and moving to a row at an alignment.
#include "game/screens/levelselect/ScrollView.h"

// Holds a copy of the rows and moves the list to a row at a chosen alignment. The base list is
// told just how many rows there are, and each cell fetches its own through Item. ScrollTo and
// JumpTo record the selected row first and leave the movement to the base list.
void ScrollView::Awake() {
    SetCellSize(cellSize);
    RecyclingScrollList::Awake();
}

void ScrollView::UpdateData(const std::vector<ItemData>& items) {
    // Replaced before UpdateContents, because cells refilled by that call look their rows up here.
    items_ = items;
    UpdateContents(static_cast<int>(items_.size()));
}

const ItemData* ScrollView::Item(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
    return &items_[static_cast<std::size_t>(index)];
}

void ScrollView::ScrollTo(int index, float duration, engine::Ease easing, Alignment alignment) {
    UpdateSelection(index);
    RecyclingScrollList::ScrollTo(index, duration, easing, GetAlignment(alignment));
}

void ScrollView::JumpTo(int index, Alignment alignment) {
    UpdateSelection(index);
    RecyclingScrollList::JumpTo(index, GetAlignment(alignment));
}

void ScrollView::OnCellClicked(std::function<void(int)> callback) {
    context().OnCellClicked = std::move(callback);
}

float ScrollView::GetAlignment(Alignment alignment) {
    switch (alignment) {
        case Alignment::Lower:
            return 1.0f;
        case Alignment::Upper:
            return 0.0f;
        // Middle lands here, halfway between 0 for the upper end and 1 for the lower.
        default:
            return 0.5f;
    }
}

void ScrollView::UpdateSelection(int index) {
    // Moving to the same row again costs no refresh. The index starts at -1, so the first real row
    // does refresh the cells.
    if (context().SelectedIndex == index) return;
    context().SelectedIndex = index;
    Refresh();
}
