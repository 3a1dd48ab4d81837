// Touches and the mouse as the game reads them each frame, fed by the platform edge.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;  // screen pixels, origin bottom-left, y up: the latest this frame
    TouchPhase phase = TouchPhase::Began;
    Vector2 pressPosition;  // where it went down, which a move in the same frame does not change
};

// One touch or mouse event as it arrived, with its own position.
struct InputEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseMove, MouseUp };
    Kind kind = Kind::TouchDown;
    int fingerId = 0;  // 0 for the mouse
    Vector2 position;  // screen pixels, origin bottom-left; zero for a cancel
    bool IsTouch() const { return kind <= Kind::TouchCancel; }
};

// Events are queued as they arrive and applied at the start of a frame. Each touch (and the
// mouse button) changes phase at most once per frame, so a press and a release that arrive
// between two frames are still seen on two frames, in order. Moves never wait, so a quick flick
// brings its press and first moves in one frame: frameEvents() keeps them apart, each with its
// own position, for readers that must not take the latest position for the press.
class InputState {
public:
    // Platform edge (any time between frames). Positions use the game's bottom-left origin.
    void TouchDown(int id, Vector2 position);
    void TouchMove(int id, Vector2 position);
    void TouchUp(int id, Vector2 position);
    void TouchCancel(int id);
    void MouseDown(Vector2 position);
    void MouseMove(Vector2 position);
    void MouseUp(Vector2 position);
    // Wheel notches, y > 0 away from the user (x for a sideways wheel), at the mouse position.
    void MouseWheel(Vector2 notches);

    // Start of a frame: ages last frame's phases, then applies what has arrived.
    void NewFrame();
    bool HasPending() const { return !queue_.empty(); }
    // Forgets every touch and the button (focus lost).
    void Clear();

    // Game side, valid for the current frame: the touches the UI has not claimed. While touch 0
    // is claimed the mouse button reads up too, as the mouse is touch 0 as well (MouseAsTouch).
    int touchCount() const { return static_cast<int>(unclaimed_.size()); }
    const Touch& GetTouch(int index) const {
        return touches_.at(unclaimed_.at(static_cast<size_t>(index)));
    }
    bool GetMouseButtonDown(int button) const {
        return button == 0 && mouseDown_ && !MouseClaimed();
    }
    bool GetMouseButton(int button) const { return button == 0 && mouseHeld_ && !MouseClaimed(); }
    bool GetMouseButtonUp(int button) const { return button == 0 && mouseUp_ && !MouseClaimed(); }

    // UI side: every touch, claimed or not.
    int allTouchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetAnyTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    // The touch belongs to the UI from now until it has ended: the game side no longer sees it.
    // Unknown ids are ignored.
    void Claim(int fingerId);
    bool IsClaimed(int fingerId) const;
    Vector3 mousePosition() const { return {mousePos_.x, mousePos_.y, 0}; }
    // Every touch and mouse event applied at this frame's start, in arrival order, claimed or
    // not (readers skip claimed fingers with IsClaimed). Valid until the next NewFrame or Clear.
    const std::vector<InputEvent>& frameEvents() const { return applied_; }
    // Wheel notches that arrived for this frame (zero on a frame without any).
    Vector2 mouseScrollDelta() const { return scrollDelta_; }

private:
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseDown,
        MouseMove,
        MouseUp,
        MouseWheel
    };
    struct Event {
        Kind kind;
        int id;
        Vector2 position;
    };
    static bool Finished(const Touch& t);
    Touch* FindTouch(int id);
    void RefreshUnclaimed();
    bool MouseClaimed() const { return IsClaimed(0); }
    bool IsMouse(Kind k) const {
        return k == Kind::MouseDown || k == Kind::MouseMove || k == Kind::MouseUp ||
               k == Kind::MouseWheel;
    }

    std::deque<Event> queue_;
    std::vector<InputEvent> applied_;  // this frame's, wheel notches left out
    std::vector<Touch> touches_;
    std::vector<int> claimed_;       // finger ids
    std::vector<size_t> unclaimed_;  // indices into touches_
    bool mouseDown_ = false, mouseHeld_ = false, mouseUp_ = false;
    Vector2 mousePos_;
    Vector2 scrollDelta_;
};

}  // namespace engine
