// A push button: a press and a release inside it call the click listeners.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable {
public:
    // Listeners run on the main thread during the canvas's input step.
    UiEvent<> onClick;

protected:
    void Click() override { onClick.Invoke(); }
};

}  // namespace engine
