// The base of every screen's behaviour: the four hooks the screen stack calls.
#pragma once

#include "engine/core/Component.h"
#include "game/screens/BaseContext.h"

class BaseView : public engine::Component {
public:
    // The defaults log "{0} on enter" (and exit, pause, resume) with the record's identity.
    virtual void OnEnter(BaseContext& context);
    virtual void OnExit(BaseContext& context);
    virtual void OnPause(BaseContext& context);
    virtual void OnResume(BaseContext& context);

    // Destroys the screen's own scene object (at the end of the frame).
    void DestroySelf();
};
