// An orthographic camera looking down +z, and conversions between screen and world points.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Ray.h"

namespace engine {

// The view is centred on the camera's world x and y, turned by its world z angle, and shows
// 2 * orthographicSize world units from bottom to top. Objects with a larger z are further
// away. Screen points are pixels from the bottom-left corner, y up; a screen point's z is a
// distance in front of the camera.
class Camera : public Component {
public:
    float orthographicSize = 5;  // half the visible height, world units
    float nearClipPlane = 0.3f;  // distance in front of the camera where rays start
    float farClipPlane = 1000;
    Color backgroundColor = Color::black();

    // The first enabled camera on an active object tagged "MainCamera" in the active
    // scene, in the order the cameras were enabled; nullptr when there is none. Valid for
    // the current call.
    static Camera* main();

    // The screen size in pixels: the one set here, else the platform's drawable size
    // (which needs the scene to have a platform).
    int pixelWidth() const;
    int pixelHeight() const;
    void SetScreenSize(int width, int height) { screenSize_ = {width, height}; }
    void ClearScreenSize() { screenSize_.reset(); }
    // Width over height.
    float aspect() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Starts on the near plane under the screen point and points along the view (+z).
    Ray ScreenPointToRay(Vector3 screen) const;

    ~Camera() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct ScreenSize {
        int width, height;
    };
    std::optional<ScreenSize> screenSize_;
};

}  // namespace engine
