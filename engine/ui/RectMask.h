// Keeps what a control's descendants draw, and the touches they take, inside its rectangle.
#pragma once

#include "engine/core/Component.h"

namespace engine {

// Put beside a RectTransform (a scrolling list): its children show, and answer touches, only
// within its laid-out rectangle; what lies beyond is cut off, as if it were not there. Cutting is
// a pixel rectangle on each command, so an entry half out of view still draws as one image.
class RectMask : public Component {};

}  // namespace engine
