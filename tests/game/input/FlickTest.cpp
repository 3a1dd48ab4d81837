// Quick gestures through the whole input path: SDL events on a real window (under Xvfb) become
// the input state the game reads, with several events in one frame, and the board shows which
// piece was taken, where it went and whether it was turned.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "game/flow/GameManager.h"
#include "game/input/InputManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"
#include "scene/GameScene.h"
#include "tests/support/Xvfb.h"

namespace {

// Where a gesture goes, in the fixture's first level: piece 0 (2 x 1) rests at (-0.5, 1),
// piece 1 (1 x 2) at (1, -0.5). kBetween lies over empty squares between piece 0's tray place
// and its solution, where a press takes nothing.
enum class At { Piece0, Piece1, Solution0, Solution1, Between };

enum class Kind { FingerDown, FingerMove, FingerUp, MouseDown, MouseMove, MouseUp };

struct Event {
    Kind kind;
    At at;
    int finger = 1;  // SDL's finger number, for finger events
};

// The events of one frame, pushed together before it runs.
using Frame = std::vector<Event>;

struct Case {
    const char* name;
    std::vector<Frame> frames;
    int held;                  // the piece held afterwards, -1 for none
    std::vector<int> placed;   // pieces the board took, in order
    int turned = -1;           // a piece turned a quarter (tray order), -1 for none
    bool heldFollows = false;  // the held piece's centre is where the last move went
    At heldAt = At::Between;
};

const Case kCases[] = {
    {"press and first move in one frame",
     {{{Kind::FingerDown, At::Piece0}, {Kind::FingerMove, At::Between}}},
     0,
     {},
     -1,
     true,
     At::Between},
    {"press, move and release in one frame",
     {{{Kind::FingerDown, At::Piece0},
       {Kind::FingerMove, At::Solution0},
       {Kind::FingerUp, At::Solution0}}},
     -1,
     {0}},
    {"move then release in one frame",
     {{{Kind::FingerDown, At::Piece0}},
      {{Kind::FingerMove, At::Between},
       {Kind::FingerMove, At::Solution0},
       {Kind::FingerUp, At::Solution0}}},
     -1,
     {0}},
    {"press and release in one frame: a tap",
     {{{Kind::FingerDown, At::Piece1}, {Kind::FingerUp, At::Piece1}}},
     -1,
     {},
     1},
    {"two fingers press in one frame: the first one's piece",
     {{{Kind::FingerDown, At::Piece0, 1}, {Kind::FingerDown, At::Piece1, 2}},
      {{Kind::FingerMove, At::Solution0, 1}, {Kind::FingerMove, At::Solution1, 2}}},
     0,
     {},
     -1,
     true,
     At::Solution0},
    {"two fingers press, move and lift in one frame",
     {{{Kind::FingerDown, At::Piece0, 1},
       {Kind::FingerDown, At::Piece1, 2},
       {Kind::FingerMove, At::Solution0, 1},
       {Kind::FingerMove, At::Solution1, 2},
       {Kind::FingerUp, At::Solution0, 1},
       {Kind::FingerUp, At::Solution1, 2}}},
     -1,
     {0}},
    {"a press while another finger moves",
     {{{Kind::FingerDown, At::Piece0, 1}},
      {{Kind::FingerMove, At::Between, 1},
       {Kind::FingerDown, At::Piece1, 2},
       {Kind::FingerMove, At::Solution0, 1}},
      {{Kind::FingerUp, At::Solution0, 1}, {Kind::FingerUp, At::Piece1, 2}}},
     -1,
     {0}},
    {"the mouse: press and first move in one frame",
     {{{Kind::MouseDown, At::Piece1}, {Kind::MouseMove, At::Between}}},
     1,
     {},
     -1,
     true,
     At::Between},
    {"the mouse: press, move and release in one frame",
     {{{Kind::MouseDown, At::Piece1},
       {Kind::MouseMove, At::Solution1},
       {Kind::MouseUp, At::Solution1}}},
     -1,
     {1}},
};

SDL_Event MakeEvent(const Event& e, engine::Vector2 screen, int width, int height) {
    SDL_Event out{};
    // The game's screen points count from the bottom-left; SDL's from the top-left.
    const float top = static_cast<float>(height) - screen.y;
    switch (e.kind) {
        case Kind::FingerDown:
        case Kind::FingerMove:
        case Kind::FingerUp:
            out.type = e.kind == Kind::FingerDown   ? SDL_FINGERDOWN
                       : e.kind == Kind::FingerMove ? SDL_FINGERMOTION
                                                    : SDL_FINGERUP;
            out.tfinger.touchId = 1;
            out.tfinger.fingerId = e.finger;
            out.tfinger.x = screen.x / static_cast<float>(width);
            out.tfinger.y = top / static_cast<float>(height);
            break;
        case Kind::MouseMove:
            out.type = SDL_MOUSEMOTION;
            out.motion.x = static_cast<int>(screen.x);
            out.motion.y = static_cast<int>(top);
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            out.type = e.kind == Kind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            out.button.button = SDL_BUTTON_LEFT;
            out.button.x = static_cast<int>(screen.x);
            out.button.y = static_cast<int>(top);
            break;
    }
    return out;
}

std::string RunTable() {
    constexpr int kWidth = 540, kHeight = 960;
    engine::SdlWindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.assetsDir = PLUGBOARD_FIXTURE_ASSETS_DIR;
    o.dataDir =
        std::filesystem::temp_directory_path() / ("plugboard-flick-" + std::to_string(getpid()));
    engine::SdlPlatform platform(o);
    platform.OpenWindow();
    // The window's own first events (shown, exposed, focus) go by before the game starts.
    for (int i = 0; i < 20; ++i)
        platform.PumpEvents(nullptr, 10);
    engine::Scene scene(&platform);
    engine::FixedStepClock clock{10'000};
    engine::FrameLoop loop(scene, clock);
    engine::HeadlessAudioDevice audio;
    scene::GameScene data(PLUGBOARD_FIXTURE_ASSETS_DIR, scene::Screens::None);
    data.Build(scene, &audio);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            platform.PumpEvents(&scene, 0);
            loop.RunFrames(1);
        }
    };
    GameManager& game = *GameManager::Instance();
    BoardManager& board = *BoardManager::Instance();
    std::ostringstream report;
    if (platform.ScreenWidth() != kWidth || platform.ScreenHeight() != kHeight) {
        report << "the window is " << platform.ScreenWidth() << " x " << platform.ScreenHeight()
               << "\n";
        return report.str();
    }

    game.Now_Game_Start(true);
    frames(70);
    for (const Case& c : kCases) {
        Level& level = *board.NowLevel;
        auto world = [&](At at) -> engine::Vector3 {
            auto levelPoint = [&](engine::Vector2 p) {
                return board.gameTransform->transform().TransformPoint({p.x, p.y, 0});
            };
            switch (at) {
                case At::Piece0:
                    return level.answerBlocks.at(0)->transform().position();
                case At::Piece1:
                    return level.answerBlocks.at(1)->transform().position();
                case At::Solution0:
                    return levelPoint(level.answerPosition.at(0));
                case At::Solution1:
                    return levelPoint(level.answerPosition.at(1));
                case At::Between:
                    return levelPoint({-1.5f, -2.0f});
            }
            return {};
        };
        auto screen = [&](At at) {
            const engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world(at));
            return engine::Vector2{s.x, s.y};
        };
        // Every point is taken before the gesture starts, as a finger would aim.
        std::map<At, engine::Vector2> points;
        for (At at : {At::Piece0, At::Piece1, At::Solution0, At::Solution1, At::Between})
            points[at] = screen(at);
        const std::vector<float> angles = {level.answerBlocks[0]->transform().localEulerZ(),
                                           level.answerBlocks[1]->transform().localEulerZ()};
        std::map<int, At> down;  // fingers still down (0: the mouse), for letting go afterwards
        for (const Frame& f : c.frames) {
            for (const Event& e : f) {
                SDL_Event sdl = MakeEvent(e, points[e.at], kWidth, kHeight);
                SDL_PushEvent(&sdl);
                const int key = e.kind >= Kind::MouseDown ? 0 : e.finger;
                if (e.kind == Kind::FingerDown || e.kind == Kind::MouseDown) down[key] = e.at;
                if (e.kind == Kind::FingerMove || e.kind == Kind::MouseMove) down[key] = e.at;
                if (e.kind == Kind::FingerUp || e.kind == Kind::MouseUp) down.erase(key);
            }
            frames(1);
        }
        frames(2);  // what one frame could not take comes on the next

        const Block* heldBlock = InputManager::Instance()->draggedBlock.get();
        int held = -1;
        for (int k = 0; k < 2; ++k) {
            if (heldBlock == level.answerBlocks[static_cast<std::size_t>(k)].get()) held = k;
        }
        std::vector<int> placed;
        for (auto& h : board.inputBlocks) {
            for (int k = 0; k < 2; ++k) {
                if (h.get() == level.answerBlocks[static_cast<std::size_t>(k)].get())
                    placed.push_back(k);
            }
        }
        int turned = -1;
        for (int k = 0; k < 2; ++k) {
            if (level.answerBlocks[static_cast<std::size_t>(k)]->transform().localEulerZ() !=
                angles[static_cast<std::size_t>(k)])
                turned = k;
        }
        if (held != c.held)
            report << c.name << ": holds piece " << held << ", want " << c.held << "\n";
        if (placed != c.placed) {
            report << c.name << ": the board took";
            for (int k : placed)
                report << " piece " << k;
            report << " (" << placed.size() << "), want " << c.placed.size() << "\n";
        }
        if (turned != c.turned)
            report << c.name << ": turned piece " << turned << ", want " << c.turned << "\n";
        if (c.heldFollows && heldBlock != nullptr) {
            const engine::Vector3 p = heldBlock->transform().position();
            const engine::Vector3 want = world(c.heldAt);
            // Pressed on its centre: the centre follows the finger, to a pixel's rounding.
            if (std::fabs(p.x - want.x) > 0.05f || std::fabs(p.y - want.y) > 0.05f)
                report << c.name << ": the held piece is at (" << p.x << ", " << p.y << "), want ("
                       << want.x << ", " << want.y << ")\n";
        }

        // Let go of whatever is still down, then start the level afresh.
        for (auto [key, at] : down) {
            Event up{key == 0 ? Kind::MouseUp : Kind::FingerUp, at, key};
            SDL_Event sdl = MakeEvent(up, points[at], kWidth, kHeight);
            SDL_PushEvent(&sdl);
        }
        frames(2);
        game.Now_Game_Restart();
        frames(70);
    }
    std::filesystem::remove_all(o.dataDir);
    return report.str();
}

TEST(FlickTest, EveryInterleavingOfAFramesEventsReachesTheBoardInOrder) {
    testsupport::XvfbServer x;
    if (!x.installed()) GTEST_SKIP() << x.why();
    ASSERT_TRUE(x.available()) << x.why();
    const testsupport::ChildOutcome child = testsupport::RunInChild(
        [&]() -> std::string {
            setenv("DISPLAY", x.display().c_str(), 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            return RunTable();
        },
        60);
    ASSERT_TRUE(child.finished) << "the child did not finish";
    EXPECT_EQ(child.report, "");
    EXPECT_EQ(child.status, 0);
}

}  // namespace
