// Camera projection and the main-camera lookup.
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

// Enabled cameras, in the order they were enabled. Main thread only.
std::vector<Camera*>& EnabledCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void Forget(Camera* c) {
    std::erase(EnabledCameras(), c);
}

}  // namespace

// Takes the camera out of the registry, which main() walks through plain pointers.
Camera::~Camera() {
    Forget(this);
}

void Camera::OnEnable() {
    // A camera enabled again goes to the end, so main() then prefers a tagged one that stayed
    // enabled.
    Forget(this);
    EnabledCameras().push_back(this);
}

void Camera::OnDisable() {
    Forget(this);
}

Camera* Camera::main() {
    Scene* active = Scene::Active();
    if (active == nullptr) return nullptr;
    for (Camera* c : EnabledCameras()) {
        // The registry holds cameras of every scene, so those of other scenes are passed over
        // here.
        if (&c->scene() != active || !c->isActiveAndEnabled()) continue;
        if (c->gameObject().pendingDestroy()) continue;
        if (c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

int Camera::pixelWidth() const {
    return screenSize_ ? screenSize_->width : scene().platform().ScreenWidth();
}

int Camera::pixelHeight() const {
    return screenSize_ ? screenSize_->height : scene().platform().ScreenHeight();
}

float Camera::aspect() const {
    const int h = pixelHeight();
    // A screen without height counts as square instead of dividing by zero.
    return h == 0 ? 1.0f : static_cast<float>(pixelWidth()) / static_cast<float>(h);
}

// On an 800 by 600 screen with orthographicSize 5 the half width is 6.67, so x = 800 gives u = 1,
// a point 6.67 units right of the centre.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float w = static_cast<float>(pixelWidth());
    const float h = static_cast<float>(pixelHeight());
    const float halfHeight = orthographicSize;
    const float halfWidth = halfHeight * aspect();
    // Offsets from the view centre in [-1, 1] of the half sizes.
    const float u = w == 0 ? 0 : screen.x / w * 2 - 1;
    const float v = h == 0 ? 0 : screen.y / h * 2 - 1;
    // The offset is measured along the screen's axes, so it is turned with the camera before its
    // position is added.
    const Vector3 offset =
        Transform::RotateZ({u * halfWidth, v * halfHeight, 0}, transform().eulerZ());
    const Vector3 cam = transform().position();
    return {cam.x + offset.x, cam.y + offset.y, cam.z + screen.z};
}

// Undoes ScreenToWorldPoint step by step: the camera's position and turn come off first, then the
// half sizes are divided out.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 cam = transform().position();
    const Vector3 local = Transform::RotateZ(world - cam, -transform().eulerZ());
    const float halfHeight = orthographicSize;
    const float halfWidth = halfHeight * aspect();
    const float w = static_cast<float>(pixelWidth());
    const float h = static_cast<float>(pixelHeight());
    // A view with no extent puts the point at the centre of that axis.
    const float u = halfWidth == 0 ? 0 : local.x / halfWidth;
    const float v = halfHeight == 0 ? 0 : local.y / halfHeight;
    return {(u + 1) / 2 * w, (v + 1) / 2 * h, world.z - cam.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // The direction has length 1, so distances along the ray count from the near plane, not from
    // the camera.
    return {ScreenToWorldPoint({screen.x, screen.y, nearClipPlane}), {0, 0, 1}};
}

}  // namespace engine
