// Line point bookkeeping.
#include "engine/render/LineRenderer.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"

namespace engine {
namespace {

// With three points, indices 0 to 2 pass while -1 and 3 throw; a line without points rejects every
// index.
std::size_t CheckedIndex(int index, std::size_t size) {
    if (index < 0 || static_cast<std::size_t>(index) >= size) {
        throw std::out_of_range("line point " + std::to_string(index) + " of " +
                                std::to_string(size));
    }
    return static_cast<std::size_t>(index);
}

}  // namespace

// A negative count empties the line; cast directly, -1 would become an enormous size and resize
// would throw.
void LineRenderer::SetPositionCount(int count) {
    positions_.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    positions_[CheckedIndex(index, positions_.size())] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    return positions_[CheckedIndex(index, positions_.size())];
}

// Both branches return a copy, so the result outlives later changes to the points, unlike the
// reference from positions().
std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (Vector3 p : positions_)
        out.push_back(transform().TransformPoint(p));
    return out;
}

}  // namespace engine
