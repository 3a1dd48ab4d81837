// The toast card's canvas: a root of its own made after the screens' canvas, so the card draws
// above every screen.
#pragma once

#include "engine/core/Scene.h"

namespace scene {

// Makes the "ToastCanvas" root with its ToastCard and the hidden card (the "ui/toast" nine-slice
// and a label in the game's font), low on the screen as a phone shows its toasts.
void BuildToastOverlay(engine::Scene& scene);

}  // namespace scene
