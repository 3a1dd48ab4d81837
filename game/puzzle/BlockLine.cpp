// BlockLine: de Casteljau sampling of the cable curves.
#include "game/puzzle/BlockLine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "game/puzzle/Block.h"

using engine::Vector3;

namespace {

// Redraws the cable each frame from the anchor, which Block::InitBlock sets, to the plug's current
// position. Update hides the plug's sprite while the piece is on the board, sizes the bend by the
// distance between the ends, and picks the curve by bezierState, which Block::RollingBlock sets.
// Both curves blend their control points at the same sample parameters and pass the points on to
// the line renderer.
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

}  // namespace

// Built on the first call and then shared by all cables.
const std::vector<float>& BlockLine::SampleTs() {
    static const std::vector<float> ts = [] {
        std::vector<float> v;
        for (float t = 0; t <= 1; t += 0.01f)
            v.push_back(t);
        return v;
    }();
    return ts;
}

Vector3 BlockLine::PlugPoint() const {
    return plug->transform().position();
}

void BlockLine::SetPoints(std::vector<Vector3> points) {
    engine::LineRenderer& lr = *lineRenderer;
    // The count is read before the vector is moved from on the next line.
    lr.SetPositionCount(static_cast<int>(points.size()));
    lr.SetPositions(std::move(points));
}

void BlockLine::Bezier3(float curveAmount, float xAmount) {
    const Vector3 s = startPoint;
    const Vector3 p = PlugPoint();
    const Vector3 m = (s + p) / 2;
    float sigma = s.x < p.x ? 1.0f : -1.0f;
    // With the ends nearly level in x, both control points sit on the midline, so the curve does
    // not flip sides as the plug passes the anchor.
    if (std::fabs(s.x - p.x) <= 0.1f) sigma = 0;
    // The first control point lies above the midpoint on the anchor's side, the second below it on
    // the plug's. From (0, 0) to (4, 0) with both amounts 2 they are (0, 2) and (4, -2).
    const Vector3 c1{m.x - sigma * xAmount, m.y + curveAmount, m.z};
    const Vector3 c2{m.x + sigma * xAmount, m.y - curveAmount, m.z};
    std::vector<Vector3> points;
    points.reserve(SampleTs().size());
    for (float t : SampleTs()) {
        Vector3 a = Lerp(s, c1, t), b = Lerp(c1, c2, t), c = Lerp(c2, p, t);
        Vector3 d = Lerp(a, b, t), e = Lerp(b, c, t);
        points.push_back(Lerp(d, e, t));
    }
    SetPoints(std::move(points));
}

// The arch rises by half of curveAmount at its middle: from (0, 0) to (4, 0) with 2, the control
// point is (2, 2) and the curve passes (2, 1).
void BlockLine::Bezier2(float curveAmount) {
    const Vector3 s = startPoint;
    const Vector3 p = PlugPoint();
    const Vector3 m = (s + p) / 2;
    const Vector3 c{m.x, m.y + curveAmount, m.z};
    std::vector<Vector3> points;
    points.reserve(SampleTs().size());
    for (float t : SampleTs())
        points.push_back(Lerp(Lerp(s, c, t), Lerp(c, p, t), t));
    SetPoints(std::move(points));
}

// One cell on the board is enough. Without a parent or a Block on it the answer is false, so the
// head stays visible.
bool BlockLine::PieceOnBoard() const {
    const engine::Transform* parent = transform().parent();
    const Block* piece = parent != nullptr ? parent->gameObject().GetComponent<Block>() : nullptr;
    if (piece == nullptr) return false;
    for (const auto& tile : piece->blockTiles) {
        if (const BlockTile* t = tile.get(); t != nullptr && t->isOnBoard) return true;
    }
    return false;
}

void BlockLine::Update() {
    // A placed piece's head would poke into the next square or past the board's edge; the
    // cable then ends under the piece.
    if (engine::GameObject* head = plug.get()) {
        auto* sprite = head->GetComponent<engine::SpriteRenderer>();
        const bool show = !PieceOnBoard();
        if (sprite != nullptr && sprite->enabled() != show) sprite->SetEnabled(show);
    }
    const Vector3 p = PlugPoint();
    // Half the distance, capped at 2: ends 3 apart give 1.5, ends 10 apart give 2.
    float curveAmount = std::min((startPoint - p).Magnitude() / 2, 2.0f);
    if (bezierState == 1) {
        float xAmount = std::min(std::fabs(startPoint.x - p.x) / 2, 2.0f);
        Bezier3(curveAmount, xAmount);
    } else {
        Bezier2(curveAmount);
    }
}
