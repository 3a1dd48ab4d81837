// The desktop's stand-in for the system's toasts: the newest recorded toast shown on a card over
// everything, for its short or long duration, fading out at its end.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Image;
class Label;
class RectTransform;

// Put it on an object that stays active (the card is a child it shows and hides). It reads the
// platform's recording bridge once a frame; a new toast replaces the one shown. The card holds
// no control, so touches pass through it. While it shows, one timed routine wakes the idle loop
// for the fade; once it is gone nothing is due.
class ToastCard : public Component {
public:
    static constexpr double kShortSeconds = 2.0;
    static constexpr double kLongSeconds = 3.5;
    static constexpr double kFadeSeconds = 0.35;  // the end of the duration

    Handle<GameObject> card;
    Handle<Image> background;
    Handle<Label> label;
    // The card hugs its text: as wide as the longest line and `padding` either side, within
    // these widths (a longer line gets a smaller font); as tall as the lines and `padding`.
    Handle<RectTransform> frame;
    float padding = 60, minWidth = 320, maxWidth = 960;

    bool showing() const;
    // The card's opacity now: 1 until the fade, 0 once gone.
    float opacity() const { return opacity_; }

protected:
    void Awake() override;
    void Update() override;

private:
    static Routine Show(Handle<ToastCard> self, double hold);
    void SetOpacity(float opacity);
    void FitText(const std::string& text);

    std::uint64_t seen_ = 0;
    RoutineHandle routine_;
    float opacity_ = 0;
    float backgroundAlpha_ = 1, labelAlpha_ = 1, fontSize_ = 0;
};

}  // namespace engine
