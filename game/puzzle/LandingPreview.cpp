// LandingPreview: one lit square per covered square and a frame of four lines round them all.
#include "game/puzzle/LandingPreview.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/puzzle/GameScaler.h"

namespace {

constexpr int kFrameOrder = 2;  // within the preview: the frame over the lit squares
constexpr int kSquarePixels = 100;

}  // namespace

void LandingPreview::Awake() {
    gameObject().AddComponent<engine::SortingGroup>();
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        engine::GameObject& side =
            scene().CreateGameObject("edge_" + std::to_string(i), &transform());
        engine::LineRenderer& line = side.AddComponent<engine::LineRenderer>();
        line.useWorldSpace = false;
        line.SetWidth(kBand);
        line.color = kColor;
        line.sortingOrder = kFrameOrder;
        edges_[i] = scene().HandleOf(line);
    }
    gameObject().SetActive(false);
}

engine::SpriteRenderer& LandingPreview::Square(std::size_t index) {
    while (squares_.size() <= index) {
        engine::GameObject& o =
            scene().CreateGameObject("square_" + std::to_string(squares_.size()), &transform());
        // Scaled as the board's own squares are, so the gaps between them stay open.
        o.transform().SetLocalScale(GameScaler::GetBoardTileScale());
        engine::SpriteRenderer& sr = o.AddComponent<engine::SpriteRenderer>();
        sr.sprite.name = "cell/board";
        sr.sprite.pixelWidth = sr.sprite.pixelHeight = kSquarePixels;
        sr.color = engine::Color(kColor.r, kColor.g, kColor.b, kWashAlpha);
        squares_.push_back(scene().HandleOf(sr));
    }
    return *squares_[index];
}

void LandingPreview::Show(engine::Vector3 centre, engine::Vector2 size, int above) {
    transform().SetLocalPosition(centre);
    size_ = size;
    if (auto* group = gameObject().GetComponent<engine::SortingGroup>())
        group->sortingOrder = above + 1;
    const int columns = static_cast<int>(size.x), rows = static_cast<int>(size.y);
    const auto covered = static_cast<std::size_t>(columns * rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            engine::SpriteRenderer& sq = Square(static_cast<std::size_t>(c + r * columns));
            sq.gameObject().SetActive(true);
            sq.transform().SetLocalPosition({static_cast<float>(c) - (size.x - 1) / 2,
                                             static_cast<float>(r) - (size.y - 1) / 2, 0});
        }
    }
    for (std::size_t i = covered; i < squares_.size(); ++i) {
        if (engine::SpriteRenderer* sq = squares_[i].get()) sq->gameObject().SetActive(false);
    }
    // The band's middle lies half a band inside the squares' outer edge; each side ends on the
    // other sides' middle, where its round end fills the corner to the outer edge.
    const float hx = size.x / 2 - kBand / 2, hy = size.y / 2 - kBand / 2;
    const std::array<std::array<engine::Vector3, 2>, 4> sides{{
        {{{-hx, -hy, 0}, {hx, -hy, 0}}},
        {{{-hx, hy, 0}, {hx, hy, 0}}},
        {{{-hx, -hy, 0}, {-hx, hy, 0}}},
        {{{hx, -hy, 0}, {hx, hy, 0}}},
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
