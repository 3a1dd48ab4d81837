// LevelItem: a row's entries numbered from the top of the list (row 0: levels 49 to 52).
#include "game/screens/levelselect/LevelItem.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/levelselect/ScrollView.h"

// Shows four consecutive levels in one cell of a recycling list. Awake collects the entries and
// connects their buttons once; after that UpdateContent refills the same entries for whichever row
// the cell stands for, and UpdatePosition places it.
void LevelItem::Awake() {
    levelObjects.clear();
    const auto& children = transform().children();
    if (children.empty()) return;
    for (engine::Transform* child : children.front()->children()) {
        if (child->gameObject().name() != "levelObject") continue;
        if (LevelObject* entry = child->gameObject().GetComponent<LevelObject>()) {
            levelObjects.push_back(scene().HandleOf(*entry));
            entry->Init();
        }
    }
}

// A cell outside a ScrollView, or an index outside its rows, leaves the former content in place.
void LevelItem::UpdateContent(int index) {
    const auto* view = dynamic_cast<const ScrollView*>(list());
    const ItemData* item = view != nullptr ? view->Item(index) : nullptr;
    if (item != nullptr) UpdateContent(*item);
}

void LevelItem::UpdateContent(const ItemData&) {
    // The row is the cell's index, not the item's own fields.
    if (engine::Label* label = message.get()) label->text = std::to_string(Index());
    // Numbers rise by one along a row and drop by four with each row down: row 0 ends at 3 - 0 +
    // 49 = 52, and row 12 starts at 0 - 48 + 49 = 1. LevelView::RowOf has to agree with this.
    for (std::size_t k = 0; k < levelObjects.size(); ++k) {
        if (LevelObject* entry = levelObjects[k].get())
            entry->UpdateLevelInfo(static_cast<int>(k) - 4 * Index() + 49);
    }
}

void LevelItem::UpdatePosition(float normalizedPosition, float localPosition) {
    // The base call has to come first, since the raise is added to the position it sets.
    ScrollCell::UpdatePosition(normalizedPosition, localPosition);
    if (auto* rt = gameObject().GetComponent<engine::RectTransform>())
        rt->anchoredPosition.y += kRaise + normalizedPosition;
}
