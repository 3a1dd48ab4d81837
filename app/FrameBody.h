// One frame of the game, the same on every front end (the window, the page, the runner): the
// app's life handed over, the back action, the view fitted to the screen, the game's frame; then
// the draw list of what the screen shows and whether it changed since the one last shown. The
// front end pumps its events before and presents (and waits) after.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/platform/AppEvent.h"
#include "engine/render/DrawList.h"

namespace app {

class GameApp;

// What the front end's event pump brought for this frame.
struct FrameInput {
    std::span<const engine::AppEvent> life;  // in the order it came
    bool back = false;                       // Escape, the Android back key
    bool quit = false;                       // the window closed, SIGINT or SIGTERM
};

enum class FrameEnd {
    Go,     // the frame ran
    Quit,   // the front end should end the game (closing, or the back action on the level select)
    Ended,  // the game ended itself (terminating), saved in order; no frame ran
};

struct Picture {
    bool changed = false;    // present the list
    bool pacedOnly = false;  // only paced decoration moved: present it, then wait as a still
                             // screen does
};

class FrameBody {
public:
    // `mayClose`: whether the front end can close itself; a page cannot, so there the back
    // action on the level select does nothing. The game must outlive the body.
    explicit FrameBody(GameApp& game, bool mayClose = true);

    FrameEnd Run(const FrameInput& in);

    // Builds the draw list of the screen as it is now and compares it with the one last shown.
    // `redraw`: the window lost its contents, or images it waited for arrived.
    Picture Draw(bool redraw);
    // The list was presented.
    void Shown();

    const engine::DrawList& list() const { return list_; }
    int presented() const { return presented_; }

    // Called with the new size before the view follows a resized screen (the page reads its
    // safe area again then).
    std::function<void(int width, int height)> onResize;

private:
    GameApp& game_;
    bool mayClose_;
    int fittedW_, fittedH_;
    engine::DrawList list_;
    std::uint64_t shownHash_ = 0, shownUnpaced_ = 0;
    int presented_ = 0;
};

}  // namespace app
