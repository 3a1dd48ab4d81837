// LandingPreview: four lines, one per side, laid out afresh for each size.
#include "game/puzzle/LandingPreview.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"

void LandingPreview::Awake() {
    gameObject().AddComponent<engine::SortingGroup>();
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        engine::GameObject& side =
            scene().CreateGameObject("edge_" + std::to_string(i), &transform());
        engine::LineRenderer& line = side.AddComponent<engine::LineRenderer>();
        line.useWorldSpace = false;
        line.SetWidth(kBand);
        line.color = kColor;
        edges_[i] = scene().HandleOf(line);
    }
    gameObject().SetActive(false);
}

void LandingPreview::Show(engine::Vector3 centre, engine::Vector2 size, int above) {
    transform().SetLocalPosition(centre);
    size_ = size;
    if (auto* group = gameObject().GetComponent<engine::SortingGroup>())
        group->sortingOrder = above + 1;
    // Each side runs the full length, so the corners close; the band's middle lies half a band
    // inside the squares' outer edge.
    const float hx = size.x / 2 - kBand / 2, hy = size.y / 2 - kBand / 2;
    const float ex = size.x / 2, ey = size.y / 2;
    const std::array<std::array<engine::Vector3, 2>, 4> sides{{
        {{{-ex, -hy, 0}, {ex, -hy, 0}}},
        {{{-ex, hy, 0}, {ex, hy, 0}}},
        {{{-hx, -ey, 0}, {-hx, ey, 0}}},
        {{{hx, -ey, 0}, {hx, ey, 0}}},
    }};
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        if (engine::LineRenderer* line = edges_[i].get())
            line->SetPositions({sides[i][0], sides[i][1]});
    }
    shown_ = true;
    gameObject().SetActive(true);
}

void LandingPreview::Hide() {
    shown_ = false;
    gameObject().SetActive(false);
}
