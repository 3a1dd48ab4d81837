// Draws a polyline through a list of points, in world space or its object's local space.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

class LineRenderer : public Renderer {
public:
    float startWidth = 0.1f;  // world units, at the first point
    float endWidth = 0.1f;    // at the last point; widths between are blended
    Color color = Color::white();
    // True: points are world positions. False: they are in the object's local space.
    bool useWorldSpace = true;

    void SetWidth(float width) { startWidth = endWidth = width; }

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with points at the origin or drops points from the end.
    void SetPositionCount(int count);
    // Replaces every point; the count follows the list.
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    // Throws std::out_of_range outside [0, positionCount()).
    void SetPosition(int index, Vector3 position);
    Vector3 GetPosition(int index) const;
    // The points as given. Valid until the next change of the points.
    const std::vector<Vector3>& positions() const { return positions_; }

    // The points in world space, whichever space they are given in.
    std::vector<Vector3> WorldPositions() const;

private:
    std::vector<Vector3> positions_;
};

}  // namespace engine
