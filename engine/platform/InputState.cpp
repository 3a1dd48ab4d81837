// Per-frame touch and mouse state.
#include "engine/platform/InputState.h"

#include <algorithm>
#include <set>

namespace engine {

// This and the other feeding methods only append to the queue; touches and buttons stay as they
// are until NewFrame applies the events.
void InputState::TouchDown(int id, Vector2 p) {
    queue_.push_back({Kind::TouchDown, id, p});
}
void InputState::TouchMove(int id, Vector2 p) {
    queue_.push_back({Kind::TouchMove, id, p});
}
void InputState::TouchUp(int id, Vector2 p) {
    queue_.push_back({Kind::TouchUp, id, p});
}
void InputState::TouchCancel(int id) {
    queue_.push_back({Kind::TouchCancel, id, {}});
}
void InputState::MouseDown(Vector2 p) {
    queue_.push_back({Kind::MouseDown, 0, p});
}
void InputState::MouseMove(Vector2 p) {
    queue_.push_back({Kind::MouseMove, 0, p});
}
void InputState::MouseUp(Vector2 p) {
    queue_.push_back({Kind::MouseUp, 0, p});
}
void InputState::MouseWheel(Vector2 notches) {
    // The notches travel in the event's position field.
    queue_.push_back({Kind::MouseWheel, 0, notches});
}

bool InputState::Finished(const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
}

// The pointer goes into touches_, so it must not be kept across anything that adds or removes
// touches.
Touch* InputState::FindTouch(int id) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == id; });
    return it == touches_.end() ? nullptr : &*it;
}

void InputState::Claim(int fingerId) {
    // Claiming twice would leave a duplicate id, and an id without a touch has nothing to claim.
    if (FindTouch(fingerId) == nullptr || IsClaimed(fingerId)) return;
    claimed_.push_back(fingerId);
    // Rebuilt at once, so the game side loses the touch within the current frame.
    RefreshUnclaimed();
}

bool InputState::IsClaimed(int fingerId) const {
    return std::find(claimed_.begin(), claimed_.end(), fingerId) != claimed_.end();
}

// unclaimed_ holds indices, so it must be rebuilt whenever touches_ or claimed_ changes.
void InputState::RefreshUnclaimed() {
    unclaimed_.clear();
    for (size_t i = 0; i < touches_.size(); ++i) {
        if (!IsClaimed(touches_[i].fingerId)) unclaimed_.push_back(i);
    }
}

// Events still queued are dropped too, so a press from before the call cannot appear later. The
// mouse position is kept.
void InputState::Clear() {
    queue_.clear();
    applied_.clear();
    touches_.clear();
    claimed_.clear();
    unclaimed_.clear();
    mouseDown_ = mouseHeld_ = mouseUp_ = false;
    scrollDelta_ = {};
}

// Ages the old state first, then applies queued events until one has to wait. Down, move and up of
// one finger arriving together: this frame applies the down and the move, the next the up, and the
// one after removes the touch.
void InputState::NewFrame() {
    // Finished touches go before the claims are checked, since a claim is kept as long as its
    // touch is found. An ended touch therefore stays readable, and claimed, for one full frame.
    std::erase_if(touches_, Finished);
    // A claim ends with its touch; a new touch with the same id starts unclaimed.
    std::erase_if(claimed_, [&](int id) { return FindTouch(id) == nullptr; });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    mouseDown_ = mouseUp_ = false;
    scrollDelta_ = {};
    applied_.clear();
    auto record = [&](InputEvent::Kind kind, const Event& e) {
        applied_.push_back({kind, e.id, e.position});
    };

    std::set<int> changed;  // touch ids (and -1 for the button) whose phase changed this frame
    while (!queue_.empty()) {
        const Event e = queue_.front();
        // The button's key is -1 so that it stays apart from touch 0, which can change in the same
        // frame.
        const int key = IsMouse(e.kind) ? -1 : e.id;
        // Moves and wheel notches add up within a frame; they never wait for the next.
        const bool isMove =
            e.kind == Kind::TouchMove || e.kind == Kind::MouseMove || e.kind == Kind::MouseWheel;
        // Stops the whole queue, not just this finger: later events of other fingers wait as well,
        // which keeps arrival order.
        if (changed.count(key) != 0 && !isMove) break;  // next frame
        queue_.pop_front();
        switch (e.kind) {
            case Kind::TouchDown:
                std::erase(claimed_, e.id);  // a fresh press: the UI decides again
                // A press for an id still in the list restarts that touch in place, so an id never
                // appears twice.
                if (Touch* t = FindTouch(e.id)) {
                    *t = {e.id, e.position, TouchPhase::Began, e.position};
                } else {
                    touches_.push_back({e.id, e.position, TouchPhase::Began, e.position});
                }
                record(InputEvent::Kind::TouchDown, e);
                changed.insert(key);
                break;
            case Kind::TouchMove:
                // A touch that has ended stays where it ended.
                if (Touch* t = FindTouch(e.id); t != nullptr && !Finished(*t)) {
                    t->position = e.position;
                    // A touch that began this frame keeps Began, so the press is not hidden by a
                    // move that came with it.
                    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                    record(InputEvent::Kind::TouchMove, e);
                    // A release behind this move therefore waits a frame, and Moved is seen before
                    // Ended.
                    changed.insert(key);
                }
                break;
            case Kind::TouchUp:
                // A release for an unknown or already finished touch is dropped without using up
                // the id's change for the frame.
                if (Touch* t = FindTouch(e.id); t != nullptr && !Finished(*t)) {
                    t->position = e.position;
                    t->phase = TouchPhase::Ended;
                    record(InputEvent::Kind::TouchUp, e);
                    changed.insert(key);
                }
                break;
            case Kind::TouchCancel:
                if (Touch* t = FindTouch(e.id); t != nullptr && !Finished(*t)) {
                    // The position stays at the last known one, as a cancel brings none.
                    t->phase = TouchPhase::Canceled;
                    record(InputEvent::Kind::TouchCancel, e);
                    changed.insert(key);
                }
                break;
            case Kind::MouseDown:
                mousePos_ = e.position;
                mouseDown_ = mouseHeld_ = true;
                record(InputEvent::Kind::MouseDown, e);
                changed.insert(key);
                break;
            case Kind::MouseMove:
                mousePos_ = e.position;
                // Unlike a touch move, this does not mark the key as changed, so a press or
                // release behind it can still apply this frame.
                record(InputEvent::Kind::MouseMove, e);
                break;
            case Kind::MouseWheel:
                scrollDelta_ = scrollDelta_ + e.position;
                break;
            case Kind::MouseUp:
                mousePos_ = e.position;
                mouseHeld_ = false;
                mouseUp_ = true;
                record(InputEvent::Kind::MouseUp, e);
                changed.insert(key);
                break;
        }
    }
    // Needed even when no event came, as removing finished touches shifts the indices.
    RefreshUnclaimed();
}

}  // namespace engine
