// Feeds the running time to a decoration's material ("_InTime"), so it animates by itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"

class testcircle : public engine::Component {
public:
    // Set by the scene data; whatever draws the decoration reads the same material.
    engine::Handle<engine::Material> Material;
    float timer = 0;

protected:
    void Start() override {}
    void Update() override;
};
