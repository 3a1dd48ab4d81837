// A scene with a canvas on the headless platform, and builders for the controls under test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace testsupport {

// Sets up a scene with a black-backed camera and a canvas on a headless platform, so UI tests need
// no window. Tests add controls under the canvas, send touches through the platform's input, and
// look at the scene afterwards. Each touch helper also runs a frame, so its effect is in place
// when it returns. The pointers kept here are for access only: the scene made the objects behind
// them.
class UiFixture : public ::testing::Test {
protected:
    explicit UiFixture(int width = 1080, int height = 1920) : platform(PLUGBOARD_ASSETS_DIR) {
        platform.SetScreenSize(width, height);
        // Lives until the constructor ends, so the camera and the canvas are made within one
        // batch.
        engine::Scene::BuildBatch batch(scene);
        engine::GameObject& cam = scene.CreateGameObject("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<engine::Camera>([](engine::Camera& c) {
            c.orthographicSize = 5;
            c.backgroundColor = engine::Color::black();
        });
        canvasObject = &scene.CreateGameObject("Canvas");
        // The game's font, as its canvases name it.
        canvas = &canvasObject->AddComponent<engine::Canvas>(
            [](engine::Canvas& c) { c.defaultFont = "Quicksand-Bold"; });
    }

    // A child of `parent` (the canvas when null) with a RectTransform of a fixed size.
    engine::GameObject& Child(const std::string& name, engine::Vector2 anchor, engine::Vector2 size,
                              engine::Vector2 position = {0, 0},
                              engine::GameObject* parent = nullptr) {
        // The address taken is that of the transform, not of the chosen object.
        engine::GameObject& o =
            scene.CreateGameObject(name, &(parent ? parent : canvasObject)->transform());
        o.AddComponent<engine::RectTransform>(
            [&](engine::RectTransform& r) { r.Place(anchor, size, position); });
        return o;
    }
    engine::Button& MakeButton(const std::string& name, engine::Vector2 anchor,
                               engine::Vector2 size, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = Child(name, anchor, size, {0, 0}, parent);
        o.AddComponent<engine::Image>([](engine::Image& i) { i.color = engine::Color::white(); });
        return o.AddComponent<engine::Button>();
    }

    // Screen points use the game's bottom-left origin.
    void Down(engine::Vector2 p, int finger = 0) {
        // Input waits for a frame, so the touch is sent first and the tick after it handles it.
        platform.Input().TouchDown(finger, p);
        Frame();
    }
    void Move(engine::Vector2 p, int finger = 0) {
        platform.Input().TouchMove(finger, p);
        Frame();
    }
    void Up(engine::Vector2 p, int finger = 0) {
        platform.Input().TouchUp(finger, p);
        Frame();
    }
    // One frame as the loop runs it: input, then the frame steps.
    void Frame() { scene.Tick(10'000); }
    // Lays the canvas out first, since the rectangle may be out of date after a control was added
    // or moved. The canvas point is then scaled and shifted to the screen: an anchor of (0.5, 0.3)
    // on 1080 x 1920 gives (540, 576).
    engine::Vector2 CentreOf(engine::GameObject& o) {
        canvas->Layout(canvas->FitFor(platform.ScreenWidth(), platform.ScreenHeight()));
        const engine::CanvasFit fit =
            canvas->FitFor(platform.ScreenWidth(), platform.ScreenHeight());
        const engine::Vector2 c = o.GetComponent<engine::RectTransform>()->canvasRect().center();
        return {fit.left + c.x * fit.scale, fit.bottom + c.y * fit.scale};
    }

    // Must stay declared before the scene, which takes its address and is destroyed first.
    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    engine::Camera* camera = nullptr;
    engine::GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace testsupport
