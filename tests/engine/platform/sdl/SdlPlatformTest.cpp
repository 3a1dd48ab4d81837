// The SDL platform on a real window under Xvfb: the mouse as touch 0, touches, the twins SDL
// makes of each, focus as pause and resume, quit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "tests/support/Xvfb.h"

namespace {

using engine::TouchPhase;

class PauseProbe : public engine::Component {
public:
    std::vector<bool> heard;

protected:
    void OnApplicationPause(bool paused) override { heard.push_back(paused); }
};

void Push(SDL_Event e) {
    SDL_PushEvent(&e);
}

SDL_Event Button(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Wheel(Uint32 which, float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Collects failures in the child process as text for the parent to report.
struct Report {
    std::ostringstream out;
    template <class A, class B>
    void Equal(const A& got, const B& want, const char* what) {
        if (!(got == want)) out << what << ": got " << got << ", want " << want << "\n";
    }
};

TEST(SdlPlatformTest, EventsBecomeTouchesPauseAndQuitWithoutTwins) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("plugboard-sdl-" + std::to_string(getpid()));

    const testsupport::ChildOutcome child = testsupport::RunInChild(
        [&]() -> std::string {
            setenv("DISPLAY", x.display().c_str(), 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            engine::SdlWindowOptions o;
            o.width = 200;
            o.height = 400;
            o.dataDir = data;
            engine::SdlPlatform p(o);
            p.OpenWindow();
            engine::Scene scene(&p);
            PauseProbe& probe = scene.CreateGameObject("probe").AddComponent<PauseProbe>();
            Report r;
            r.Equal(p.ScreenWidth(), 200, "width");
            r.Equal(p.ScreenHeight(), 400, "height");
            r.Equal(p.Orientation() == engine::ScreenOrientation::Portrait, true, "portrait");
            // Let the window's own first events (shown, exposed, focus) go by.
            for (int i = 0; i < 20; ++i)
                p.PumpEvents(&scene, 10);
            probe.heard.clear();

            auto frame = [&] {
                const engine::PumpResult res = p.PumpEvents(&scene, 0);
                scene.Tick(16'000);
                return res;
            };
            engine::InputState& in = p.Input();
            // A press with its twin from a touch screen, and a touch the mouse would make.
            Push(Button(SDL_MOUSEBUTTONDOWN, 0, 50, 100));
            Push(Button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 150, 300));
            Push(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 5, 0.5f, 0.5f));
            frame();
            r.Equal(in.touchCount(), 1, "touches after the press");
            if (in.touchCount() == 1) {
                r.Equal(in.GetTouch(0).fingerId, 0, "mouse touch id");
                r.Equal(in.GetTouch(0).phase == TouchPhase::Began, true, "began");
                // Pixel centres, origin bottom-left.
                r.Equal(in.GetTouch(0).position, engine::Vector2(50.5f, 299.5f), "position");
            }
            r.Equal(in.GetMouseButtonDown(0), true, "mouse source pressed");

            // A real finger while the mouse is held takes the next free id; it lies at a
            // fraction of the drawable size.
            Push(Motion(0, 60, 110));
            Push(Motion(SDL_TOUCH_MOUSEID, 190, 390));
            Push(Finger(SDL_FINGERDOWN, 1, 77, 0.25f, 0.75f));
            frame();
            r.Equal(in.touchCount(), 2, "touches with a finger down");
            if (in.touchCount() == 2) {
                r.Equal(in.GetTouch(0).phase == TouchPhase::Moved, true, "mouse moved");
                r.Equal(in.GetTouch(0).position, engine::Vector2(60.5f, 289.5f), "moved to");
                r.Equal(in.GetTouch(1).fingerId, 1, "finger id");
                r.Equal(in.GetTouch(1).position, engine::Vector2(50, 100), "finger position");
            }
            r.Equal(in.mousePosition().x, 60.5f, "mouse source position");

            // Wheel notches add up within a frame; a flipped wheel reports the other way round;
            // a touch pad's twin of a touch is not a wheel.
            Push(Wheel(0, 1.5f));
            Push(Wheel(0, 2, SDL_MOUSEWHEEL_FLIPPED));
            Push(Wheel(SDL_TOUCH_MOUSEID, 4));
            frame();
            r.Equal(in.mouseScrollDelta().y, -0.5f, "wheel");
            frame();
            r.Equal(in.mouseScrollDelta().y, 0.0f, "wheel the frame after");

            // Losing focus lets go of both and pauses; a second loss says nothing more.
            Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
            Push(Window(SDL_WINDOWEVENT_MINIMIZED));
            frame();
            r.Equal(in.touchCount(), 2, "touches ending");
            for (int i = 0; i < in.touchCount(); ++i)
                r.Equal(in.GetTouch(i).phase == TouchPhase::Ended, true, "ended on pause");
            r.Equal(in.GetMouseButtonUp(0), true, "mouse source released");
            r.Equal(probe.heard == std::vector<bool>{true}, true, "one pause");
            // The finger lifting later is no news.
            Push(Finger(SDL_FINGERUP, 1, 77, 0.25f, 0.75f));
            Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
            frame();
            r.Equal(in.touchCount(), 0, "touches after the pause");
            r.Equal(probe.heard == std::vector<bool>{true, false}, true, "then one resume");

            engine::SdlPlatform::RequestQuit();
            r.Equal(frame().quit, true, "quit");
            return r.out.str();
        },
        30);
    std::filesystem::remove_all(data);
    ASSERT_TRUE(child.finished) << "the child did not finish";
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(child.status, 0);
}

// A still screen waits long for input; work posted from another thread (an ad's reward) must
// end that wait through the dispatch queue's hook, not sit until the wait runs out.
TEST(SdlPlatformTest, WorkPostedFromAnotherThreadEndsAWaitForEvents) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("plugboard-wake-" + std::to_string(getpid()));

    const testsupport::ChildOutcome child = testsupport::RunInChild(
        [&]() -> std::string {
            setenv("DISPLAY", x.display().c_str(), 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            engine::SdlWindowOptions o;
            o.width = 100;
            o.height = 200;
            o.dataDir = data;
            engine::SdlPlatform p(o);
            p.OpenWindow();
            engine::Scene scene(&p);
            scene.dispatch().SetWakeHook(&engine::SdlPlatform::Wake);
            for (int i = 0; i < 20; ++i)
                p.PumpEvents(&scene, 10);
            Report r;
            bool ran = false;
            // Far longer than the post takes to come: only the wake ends the wait early.
            constexpr int kWaitMs = 20'000;
            const auto start = std::chrono::steady_clock::now();
            std::thread reward([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                scene.dispatch().Post([&] { ran = true; });
            });
            const engine::PumpResult woke = p.PumpEvents(&scene, kWaitMs);
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
            reward.join();
            r.Equal(waited < kWaitMs / 2, true, "the wait ended before it ran out");
            r.Equal(woke.quit || woke.back || woke.redraw, false, "the wake asks for nothing");
            scene.Tick(16'000);
            r.Equal(ran, true, "the posted work ran on the next frame");
            return r.out.str();
        },
        60);
    std::filesystem::remove_all(data);
    ASSERT_TRUE(child.finished) << "the child did not finish";
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(child.status, 0);
}

}  // namespace
