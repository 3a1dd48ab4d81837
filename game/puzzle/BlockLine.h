// A piece's cable: a curve from a fixed anchor to the plug point on the piece, redrawn each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"

class BlockLine : public engine::Component {
public:
    engine::Handle<engine::GameObject> plug;  // its transform is the cable's end
    engine::Vector3 startPoint;               // world anchor
    engine::Handle<engine::LineRenderer> lineRenderer;
    std::int32_t bezierState = 1;  // 1: S curve; otherwise an arch

    // The S-shaped cubic curve between the anchor and the plug.
    void Bezier3(float curveAmount, float xAmount);
    // The arched quadratic curve.
    void Bezier2(float curveAmount);

    // Sample parameters: t from 0 in single-precision steps of 0.01 while t <= 1 (101 values,
    // the last a hair below 1).
    static const std::vector<float>& SampleTs();

protected:
    void Update() override;

private:
    engine::Vector3 PlugPoint() const;
    bool PieceOnBoard() const;
    void SetPoints(std::vector<engine::Vector3> points);
};
