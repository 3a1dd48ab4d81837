// The stand-in advertisement on the screen: while the stand-in SDK has a card, a full-screen
// overlay above every screen shows it ("Advertisement", a picture, a rewarded video's seconds
// left, a close button once it may be closed) and takes every touch and the back action. As an
// Android ad activity stops the game under it, game time is held while it shows (the board's
// routines wait); the card's own clock is the frames'. With any other SDK, or no card, it shows
// and schedules nothing.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/platform/StandInAdSdk.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

namespace scene {

class AdCard : public engine::Component {
public:
    static constexpr const char* kViewName = "AdCardView";
    static constexpr const char* kCloseName = "AdClose";

    // The overlay while a card shows; nullptr otherwise.
    engine::GameObject* view() const;
    // Whether it has a wake-up scheduled for the frame loop (only while a card shows).
    bool keepsAwake() const;
    // The back action while a card shows: closes the card when it may be closed (a rewarded one
    // not yet finished pays nothing), else does nothing. False when no card shows: the back
    // action is the screens'.
    bool TakeBack();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    engine::StandInAdSdk* Sdk() const;
    engine::GameObject* Parent();
    engine::GameObject& Build(engine::GameObject& parent);
    void Show(const engine::StandInAdSdk::Card& card);
    void Hide();
    // Wakes the frame loop when the card's look next changes, while it shows.
    engine::Routine KeepAwake();

    engine::Handle<engine::GameObject> view_;
    engine::Handle<engine::GameObject> ownCanvas_;  // only without the screens' canvas
    engine::Handle<engine::GameObject> close_;
    engine::Handle<engine::GameObject> badge_;
    engine::Handle<engine::Label> seconds_;
    engine::Handle<engine::Label> status_;
    std::uint64_t shownSerial_ = 0;
    std::int64_t shownAtMicros_ = 0;  // the frame time the card's clock has reached
    engine::RoutineHandle awake_;
    bool holding_ = false;  // game time, while a card shows
};

}  // namespace scene
