// TeachPointer: a loop of taps on the first tray piece, then a drag to its solution place.
#include "scene/TeachPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"

namespace scene {
namespace {

constexpr double kWaitSeconds = 1.5;
constexpr int kShowings = 3;
constexpr float kTapSeconds = 0.6f;
constexpr float kPauseSeconds = 0.3f;
constexpr float kDragSeconds = 1.2f;
constexpr float kRestSeconds = 0.5f;
// The sprite's fingertip is at its top-left corner.
constexpr engine::Vector3 kFingertip{0.42f, -0.42f, 0};

// Within the taps (each a press in the middle third of its slot) and the pause after them, the
// next time after `t` where the press changes, or the drag's start.
double NextPressChange(double t, double dragFrom) {
    const double slot = static_cast<double>(kTapSeconds);
    const double start = std::floor(t / slot) * slot;
    for (const double at : {start + 0.3 * slot, start + 0.6 * slot, start + 1.3 * slot})
        if (at > t && at < dragFrom - static_cast<double>(kPauseSeconds) + 1e-9) return at;
    return dragFrom;
}

}  // namespace

float TeachPointer::CycleSeconds() const {
    return static_cast<float>(taps) * kTapSeconds + kPauseSeconds + kDragSeconds + kRestSeconds;
}

void TeachPointer::OnEnable() {
    shownAt_ = scene().time();
    pacer_.Restart();
    if (!transform().children().empty()) {
        if (auto* sprite =
                transform().children().front()->gameObject().GetComponent<engine::SpriteRenderer>())
            sprite->paced = true;
    }
}

void TeachPointer::Update() {
    BoardManager* board = BoardManager::Instance();
    Level* level = board != nullptr ? board->NowLevel.get() : nullptr;
    if (level == nullptr || level->answerBlocks.empty() || level->answerPosition.empty()) return;
    engine::Transform* hand =
        transform().children().empty() ? nullptr : transform().children().front();
    if (hand == nullptr) return;
    // The object itself stays on the first tray piece, where the board puts it.
    const engine::Vector3 from = transform().position();
    const engine::Vector2 goal = level->answerPosition[0];
    const engine::Vector3 to = level->transform().TransformPoint({goal.x, goal.y, 0});

    const double since = scene().time() - shownAt_ - kWaitSeconds;
    const double cycle = static_cast<double>(CycleSeconds());
    if (since < 0) {
        // Resting before the first showing: nothing moves until it starts.
        if (scene().pacing())
            scene().WantFrameAt(
                static_cast<std::int64_t>(std::ceil((shownAt_ + kWaitSeconds) * 1e6)));
    } else if (since < cycle * kShowings) {
        const double inCycle = std::fmod(since, cycle);
        const double dragFrom = static_cast<double>(taps) * kTapSeconds + kPauseSeconds;
        if (inCycle < dragFrom) {
            // The taps and the pause hold the hand still but for the press going down and up: a
            // frame is asked for at each change alone (and the drag's first pose comes at once).
            pacer_.Restart();
            if (scene().pacing()) {
                const double change = NextPressChange(inCycle, dragFrom);
                const double at = shownAt_ + kWaitSeconds + (since - inCycle) + change;
                // A fifth of a millisecond late, never early, whatever the rounding.
                scene().WantFrameAt(static_cast<std::int64_t>(std::ceil(at * 1e6)) + 200);
            }
        } else {
            if (!pacer_.Due(scene())) return;
        }
    }
    // Resting: the hand on the piece, not pressing.
    const float t = since < 0 || since >= cycle * kShowings
                        ? static_cast<float>(taps) * kTapSeconds
                        : static_cast<float>(std::fmod(since, cycle));
    const float tapEnd = static_cast<float>(taps) * kTapSeconds;
    engine::Vector3 at = from;
    float press = 0;  // 1: the finger is down
    float alpha = 1;
    if (t < tapEnd) {
        // Each tap: down in the middle third of its slot.
        const float u = std::fmod(t, kTapSeconds) / kTapSeconds;
        press = u > 0.3f && u < 0.6f ? 1.0f : 0.0f;
    } else if (t < tapEnd + kPauseSeconds) {
        press = 0;
    } else if (t < tapEnd + kPauseSeconds + kDragSeconds) {
        const float u = (t - tapEnd - kPauseSeconds) / kDragSeconds;
        const float eased = u * u * (3 - 2 * u);
        at = from + (to - from) * eased;
        press = 1;
    } else {
        at = to;
        alpha = 1 - (t - tapEnd - kPauseSeconds - kDragSeconds) / kRestSeconds;
    }
    const float scale = 1 - 0.15f * press;
    // Set only on change: a resting hand leaves the screen still, so it is not redrawn.
    const engine::Vector3 local{at.x - from.x + kFingertip.x * scale,
                                at.y - from.y + kFingertip.y * scale, -3};
    if (!(hand->localPosition() == local)) hand->SetLocalPosition(local);
    if (hand->localScale().x != scale) hand->SetLocalScale({scale, scale, 1});
    auto* sprite = hand->gameObject().GetComponent<engine::SpriteRenderer>();
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (sprite != nullptr && sprite->color.a != alpha) sprite->color.a = alpha;
}

}  // namespace scene
