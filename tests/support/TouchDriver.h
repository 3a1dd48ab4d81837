// Plays the game with touches: screen points from world positions, through the real input
// routine, one frame per touch event.
#pragma once

#include "engine/render/Camera.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/Level.h"
#include "tests/support/GameHarness.h"

namespace testsupport {

class TouchDriver {
public:
    explicit TouchDriver(GameHarness& h) : h_(h) {}

    engine::Vector2 ScreenOf(engine::Vector3 world) const {
        engine::Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The world position a piece centre has at level-space position p.
    engine::Vector3 WorldOfLevelPoint(engine::Vector2 p) const {
        return h_.board().gameTransform->transform().TransformPoint({p.x, p.y, 0});
    }
    void Down(engine::Vector2 s) {
        h_.platform.Input().TouchDown(0, s);
        h_.Frames(1);
    }
    void MoveTo(engine::Vector2 s) {
        h_.platform.Input().TouchMove(0, s);
        h_.Frames(1);
    }
    void Up(engine::Vector2 s) {
        h_.platform.Input().TouchUp(0, s);
        h_.Frames(1);
    }
    void Tap(const Block& piece) {
        const engine::Vector2 s = ScreenOf(piece.transform().position());
        Down(s);
        Up(s);
    }
    // Presses on the piece's centre, drags in a few steps so that its centre ends over world
    // point `to`, and lets go there.
    void Drag(const Block& piece, engine::Vector3 to, bool release = true) {
        const engine::Vector2 from = ScreenOf(piece.transform().position());
        const engine::Vector2 target = ScreenOf(to);
        Down(from);
        for (int i = 1; i <= 4; ++i) {
            const float t = static_cast<float>(i) / 4;
            MoveTo({from.x + (target.x - from.x) * t, from.y + (target.y - from.y) * t});
        }
        if (release) Up(target);
    }
    // Plays the level in play by its solution in tray order: taps a piece round to its angle,
    // drags it to its place. Returns how many pieces the board accepted before one failed.
    std::size_t PlaySolution() {
        Level& level = *h_.board().NowLevel;
        for (std::size_t k = 0; k < level.answerBlocks.size(); ++k) {
            Block& b = *level.answerBlocks[k];
            const float target = engine::Transform::NormaliseAngle(level.answerDirection[k]);
            for (int taps = 0; b.transform().localEulerZ() != target; ++taps) {
                if (taps == 4) return k;
                Tap(b);
                h_.Millis(300);
            }
            Drag(b, WorldOfLevelPoint(level.answerPosition[k]));
            if (h_.board().inputBlocks.size() != k + 1) return k;
            h_.Millis(150);
        }
        return level.answerBlocks.size();
    }

private:
    GameHarness& h_;
};

}  // namespace testsupport
