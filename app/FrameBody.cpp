// FrameBody: the frame every front end runs.
#include "app/FrameBody.h"

#include "app/GameApp.h"
#include "engine/render/Camera.h"

namespace app {

// Runs the game's frame and decides whether its picture needs presenting. A front end calls Run,
// then Draw, and Shown only after presenting, because Shown makes the current list the one later
// draws are compared with.
FrameBody::FrameBody(GameApp& game, bool mayClose)
    : game_(game),
      mayClose_(mayClose),
      fittedW_(game.platform().ScreenWidth()),
      fittedH_(game.platform().ScreenHeight()) {}

FrameEnd FrameBody::Run(const FrameInput& in) {
    for (const engine::AppEvent e : in.life)
        game_.OnAppEvent(e);
    if (!game_.running()) return FrameEnd::Ended;  // terminated: ended (and saved) in order
    if (in.back) game_.Back();
    // Back() may have just set quitRequested(), so this test follows it and the game quits without
    // another frame.
    if (in.quit || (mayClose_ && game_.quitRequested())) return FrameEnd::Quit;
    const int w = game_.platform().ScreenWidth(), h = game_.platform().ScreenHeight();
    if (w != fittedW_ || h != fittedH_) {
        if (onResize) onResize(w, h);
        // The same game on any screen: the view follows its shape.
        game_.ScreenResized(w, h);
        fittedW_ = w;
        fittedH_ = h;
    }
    game_.Frame();
    return FrameEnd::Go;
}

Picture FrameBody::Draw(bool redraw) {
    const int w = game_.platform().ScreenWidth(), h = game_.platform().ScreenHeight();
    if (engine::Camera* cam = engine::Camera::main()) {
        engine::BuildDrawList(game_.scene(), *cam, w, h, list_);
    } else {
        // Without a camera an empty list replaces the previous one, whose contents would otherwise
        // be drawn again.
        list_ = engine::DrawList{};
        list_.width = w;
        list_.height = h;
    }
    Picture p;
    p.changed = presented_ == 0 || list_.hash != shownHash_ || redraw;
    // If hash goes from 5 to 6 while unpacedHash stays 9, only paced items moved. A redraw is
    // never counted as paced.
    p.pacedOnly = p.changed && presented_ > 0 && !redraw && list_.unpacedHash == shownUnpaced_;
    return p;
}

void FrameBody::Shown() {
    shownHash_ = list_.hash;
    shownUnpaced_ = list_.unpacedHash;
    ++presented_;
}

}  // namespace app
