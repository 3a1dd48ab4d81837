// Off-screen shots for looking at a screen by eye: the frame as the window would show it, written
// to PLUGBOARD_SHOTS_DIR/NAME.png only when that variable is set.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace testsupport {

inline void ShootIfAsked(engine::Scene& scene, int width, int height, const std::string& name) {
    const char* dir = std::getenv("PLUGBOARD_SHOTS_DIR");
    if (dir == nullptr) return;
    engine::DrawList list;
    engine::BuildDrawList(scene, *engine::Camera::main(), width, height, list);
    engine::OffscreenRenderer out(width, height, PLUGBOARD_ASSETS_DIR);
    out.Draw(list);
    out.SavePng(std::string(dir) + "/" + name + ".png");
}

}  // namespace testsupport
