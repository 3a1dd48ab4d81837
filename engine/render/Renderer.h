// The base of everything drawn, sorting groups, and the draw key the renderer sorts by.
#pragma once

#include <compare>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

// Sets the draw order of every renderer on its object and below it, as one unit.
class SortingGroup : public Component {
public:
    int sortingOrder = 0;

    const SortingGroup* AsSortingGroup() const final { return this; }
};

// Lower keys are drawn first (further back). Renderers under a sorting group sort by the
// group's order, then by their own order; a renderer outside any group stands as its own
// group of one, so its own order is both parts.
struct DrawKey {
    int groupOrder = 0;
    int order = 0;
    auto operator<=>(const DrawKey&) const = default;
};

// The key of a renderer with its own `order` on `object`: the nearest enabled, live
// SortingGroup on the object itself or an ancestor decides the group part.
DrawKey DrawKeyOf(const GameObject& object, int order);

// Something drawn: a sprite, a line, particles. Disabling it hides it.
class Renderer : public Component {
public:
    int sortingOrder = 0;  // the renderer's own order within its group
    // Moved by paced motion (see Scene::WantFrameAt): a frame in which only paced renderers
    // changed needs no frames after it at the full rate.
    bool paced = false;

    DrawKey drawKey() const;
    const Renderer* AsRenderer() const final { return this; }
};

}  // namespace engine
