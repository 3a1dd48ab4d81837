// Block: the operations on a single piece.
#include "game/puzzle/Block.h"

#include "game/effects/BlockFadeAnimation.h"
#include "game/effects/BlockMovingAnimation.h"
#include "game/effects/BlockScaleAnimation.h"
#include "game/puzzle/BoardManager.h"

namespace {

// Changes one piece's transform and background directly, and leaves timed effects to animation
// components that it enables and then sets up. InitBlock takes the current position as the tray
// place and derives the cable's anchor from it, so the piece must already stand there.
// RollingBlock keeps angle, cell facings, cell order and size in step, which the grid indexing of
// blockTiles depends on. Move and SetPosNow share the moving animation, whose enabled flag is also
// what IsMoving reports.
const engine::Color& WrongColor() {
    static const engine::Color c = *engine::Color::TryParseHtmlString("#E0A8AA");
    return c;
}

const engine::Color& CurrentColor() {
    static const engine::Color c = *engine::Color::TryParseHtmlString("#B2E0B4");
    return c;
}

// For components an operation cannot do without: throws with the piece's name instead of returning
// null.
template <class T>
T& Required(engine::GameObject& o) {
    T* c = o.GetComponent<T>();
    if (c == nullptr) throw std::logic_error("piece \"" + o.name() + "\" lacks a component");
    return *c;
}

void StartFade(engine::GameObject& o, float d, engine::Color c) {
    if (auto* fade = o.GetComponent<BlockFadeAnimation>()) {
        fade->SetEnabled(true);
        fade->SetAnimation(d, c);
    } else if (auto* sr = o.GetComponent<engine::SpriteRenderer>()) {
        sr->color = c;  // a sprite without a fade component takes the colour at once
    }
}

}  // namespace

// Without a board the two scales keep their values; the tray place is recorded either way.
void Block::InitBlock(bool /*isFirstGame*/) {
    if (BoardManager* board = BoardManager::Instance()) {
        baseScale = board->boardTileObjectScale;
        scaledScale = board->scaledBlockTileObjectScale;
    }
    basePosition = transform().localPosition();
    if (BlockLine* l = line.get()) l->startPoint = basePosition + engine::Vector3(3.5f, 2.0f, 0);
}

void Block::RollingBlock() {
    transform().Rotate(-90);
    float angle = transform().localEulerZ();
    // The S curve is for the unturned piece; 90, 180 and 270 degrees all get the arch.
    if (BlockLine* l = line.get()) l->bezierState = angle == 0 ? 1 : 2;
    for (auto& t : blockTiles)
        t->Rolling();
    const int w = static_cast<int>(size.x);
    const int h = static_cast<int>(size.y);
    std::vector<engine::Handle<BlockTile>> turned;
    turned.reserve(blockTiles.size());
    // Reads columns from right to left, each from the bottom up. A piece of 3 x 2 cells numbered 0
    // to 5 becomes 2, 5, 1, 4, 0, 3: the lower right cell is now the lower left. The old width and
    // height are needed here, so size is swapped afterwards.
    for (int c = w - 1; c >= 0; --c) {
        for (int r = 0; r < h; ++r)
            turned.push_back(blockTiles.at(static_cast<size_t>(c + r * w)));
    }
    blockTiles = std::move(turned);
    std::swap(size.x, size.y);
}

void Block::Move(float t, engine::Vector3 d, std::function<void()> callback) {
    hasMoved = true;
    auto& move = Required<BlockMovingAnimation>(gameObject());
    move.SetEnabled(true);
    move.SetAnimation(t, d, std::move(callback));
}

// Switches a glide off before setting the position, so IsMoving is false afterwards.
void Block::SetPosNow(engine::Vector3 d) {
    Required<BlockMovingAnimation>(gameObject()).SetEnabled(false);
    transform().SetLocalPosition(d);
}

bool Block::IsMoving() const {
    auto* move = gameObject().GetComponent<BlockMovingAnimation>();
    return move != nullptr && move->enabled();
}

void Block::Scale() {
    auto& scale = Required<BlockScaleAnimation>(gameObject());
    scale.SetEnabled(true);
    scale.SetAnimation();
}

void Block::Fade(float d, engine::Color c) {
    if (engine::SpriteRenderer* b = bg.get()) StartFade(b->gameObject(), d, c);
    // Cells whose objects are gone are skipped.
    for (auto& t : blockTiles) {
        if (BlockTile* tile = t.get()) StartFade(tile->gameObject(), d, c);
    }
}

void Block::ChangeColor(BlockColorType type) {
    engine::SpriteRenderer& b = *bg;
    engine::Color c = engine::Color::white();
    if (type == BlockColorType::Wrong) c = WrongColor();
    if (type == BlockColorType::Current) c = CurrentColor();
    // Alpha is copied before the assignment, which would otherwise reset it. Types other than
    // Wrong and Current give white.
    c.a = b.color.a;
    b.color = c;
}

void Block::DestroyObject() {
    scene().DestroyImmediate(gameObject());
}
