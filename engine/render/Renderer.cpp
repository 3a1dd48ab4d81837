// Draw keys from sorting groups.
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"

namespace engine {

// Climbs from the object towards the root and returns at the first usable group, so outer groups
// don't count: order 2 inside group 5 inside group 9 gives {5, 2}.
DrawKey DrawKeyOf(const GameObject& object, int order) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            const SortingGroup* group = c->AsSortingGroup();
            if (group != nullptr && group->enabled() && !group->pendingDestroy()) {
                return {group->sortingOrder, order};
            }
        }
    }
    // Ungrouped order 3 gives {3, 3}, which falls between orders 2 and 4 inside a group of order
    // 3.
    return {order, order};
}

DrawKey Renderer::drawKey() const {
    return DrawKeyOf(gameObject(), sortingOrder);
}

}  // namespace engine
