// Orthographic camera: screen/world conversions, picking rays and the main-camera lookup.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

// Each axis gets its own non-fatal check with an absolute tolerance of 1e-4, so one run reports
// all the axes that are off, each with the whole vector printed.
void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << got;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << got;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << got;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.SetScreenSize(1080, 1920);
        GameObject& o = scene.CreateGameObject("Main Camera");
        o.SetTag("MainCamera");
        o.transform().SetPosition({0, 0, -10});
        // The size is half the view's height: 1920 pixels over 16 units gives 120 pixels per unit,
        // so 1080 pixels span 9 units.
        cam = &o.AddComponent<Camera>([](Camera& c) { c.orthographicSize = 8; });
    }
    // Must stay declared before the scene, which takes its address; members are destroyed in
    // reverse, so the platform outlives it.
    HeadlessPlatform platform;
    Scene scene{&platform};
    Camera* cam = nullptr;
};

TEST_F(CameraTest, ScreenCornersAndCentreMapToTheViewEdges) {
    // 1080 x 1920 shows 16 units of height and 9 of width.
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
    // The z passed in is the distance in front of the camera, not a world z: 10 from a camera at
    // -10 lands on 0, and 9 lands on -1.
    ExpectNear(cam->ScreenToWorldPoint({540, 960, 10}), {0, 0, 0});
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 0}), {-4.5f, -8, -10});
    ExpectNear(cam->ScreenToWorldPoint({1080, 1920, 9}), {4.5f, 8, -1});
    ExpectNear(cam->ScreenToWorldPoint({1080, 0, 0}), {4.5f, -8, -10});

    const Ray centre = cam->ScreenPointToRay({540, 960, 0});
    ExpectNear(centre.origin, {0, 0, -10 + cam->nearClipPlane});
    ExpectNear(centre.direction, {0, 0, 1});
    // The ray starts on the near plane, 0.3 in front of the camera at -10, hence -9.7.
    ExpectNear(cam->ScreenPointToRay({0, 1920, 0}).origin, {-4.5f, 8, -9.7f});
    ExpectNear(cam->ScreenPointToRay({1080, 0, 0}).origin, {4.5f, -8, -9.7f});
}

TEST_F(CameraTest, RoundTripsFollowTheCameraTransformAndScreenSize) {
    cam->transform().SetPosition({1.5f, -2, -10});
    for (Vector3 world : {Vector3(0, 0, -1), Vector3(3.2f, 5.5f, -2), Vector3(-4, -9, 0)}) {
        ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);
    }
    // The camera's own x and y fall on the screen's centre, and the depth is -1 - (-10) = 9.
    ExpectNear(cam->WorldToScreenPoint({1.5f, -2, -1}), {540, 960, 9});

    // A quarter turn of the camera turns the view with it.
    cam->transform().SetPosition({0, 0, -10});
    cam->transform().SetEulerZ(90);
    // Unturned, the middle of the right edge is (4.5, 0); a turn of 90 degrees carries it to (0,
    // 4.5).
    ExpectNear(cam->ScreenToWorldPoint({1080, 960, 0}), {0, 4.5f, -10});

    // A size set on the camera wins over the platform's.
    cam->transform().SetEulerZ(0);
    cam->SetScreenSize(2000, 1000);
    // An aspect of 2 doubles the half height of 8 to a half width of 16.
    ExpectNear(cam->ScreenToWorldPoint({2000, 1000, 0}), {16, 8, -10});
    cam->ClearScreenSize();
    EXPECT_EQ(cam->pixelWidth(), 1080);
}

TEST_F(CameraTest, MainIsTheFirstLiveEnabledTaggedCamera) {
    GameObject& other = scene.CreateGameObject("UI Camera");
    // Never tagged, so it must not be returned even when no tagged camera is usable.
    other.AddComponent<Camera>();
    GameObject& second = scene.CreateGameObject("Second");
    second.SetTag("MainCamera");
    Camera& secondCam = second.AddComponent<Camera>();

    EXPECT_EQ(Camera::main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), &secondCam);
    cam->SetEnabled(true);
    cam->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &secondCam);
    scene.Destroy(second);
    EXPECT_EQ(Camera::main(), nullptr);  // pending destruction already hides it
    scene.Tick(16'000);
    // The component was enabled again earlier, so activating its object is enough to bring it
    // back.
    cam->gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), cam);
}

}  // namespace
