// The game screen's mascot: a skeletal character that eats when a level is won or when it is
// tapped, standing in a glow ring that turns by itself.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/SkeletonData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "game/support/EventManager.h"

class SkeletonAnimatorController;

namespace scene {

// What makes the mascot eat: "GAMEWIN" on the event bus while it shows, and a tap on it. Each
// also plays the "eat" cue.
class MascotFeeder : public engine::Component {
public:
    engine::Handle<SkeletonAnimatorController> controller;

    void Feed();
    void OnGameWin(const EventArgs& args);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Reads the mascot's skeleton once and builds mascots from it; must outlive every mascot it
// builds (the skeletons point into it).
class MascotBuilder {
public:
    // The mascot's box is `size` x `size` canvas units; the character's feet stand near its
    // bottom edge and its head reaches about four fifths of the way up; the plug it eats drops
    // in from just above the box and the ring spills a little below it. Touches on the box go to
    // the mascot, so keep the box clear of the board and the tray.
    static constexpr float kDefaultSize = 300;
    // Poses a second of its animations (see SkeletonAnimation::SetPosesPerSecond): its slow
    // stand steps about a pixel a pose at 1080 x 1920.
    static constexpr int kPosesPerSecond = 15;

    // Reads skeletons/mascot.json. Missing or broken, the mascot is its body sprite alone,
    // unanimated, with one warning naming the file.
    explicit MascotBuilder(const engine::AssetSource& assets);

    // Builds the mascot under `parent`, an object below the canvas (it needs a RectTransform
    // ancestor or the canvas itself to lay out in): a "Mascot" box anchored at `anchor` of the
    // parent's rectangle (fractions, as RectTransform::Place), its centre `position` canvas
    // units from there. Holds a "Ring" (GlowRing + Material + testcircle) and a "Character"
    // (SkeletonAnimation starting on "stand", SkeletonGraphic, SkeletonAnimatorController, a
    // Button and MascotFeeder). Sets the game controller's mascot handle when there is one.
    // Returns the box.
    engine::GameObject& Build(engine::Scene& scene, engine::GameObject& parent,
                              engine::Vector2 anchor, engine::Vector2 position,
                              float size = kDefaultSize) const;

    const engine::SkeletonData& skeleton() const { return *skeleton_; }

private:
    std::unique_ptr<engine::SkeletonData> skeleton_;
};

}  // namespace scene
