// BaseView: the default hooks log; DestroySelf.
#include "game/screens/BaseView.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/support/DebugHelper.h"

// Gives each hook a default that only logs the record's identity, so a screen overrides just the
// hooks it needs, while DestroySelf hands the scene the whole object, not this component alone.
void BaseView::OnEnter(BaseContext& context) {
    DebugHelper::LogFormat("{0} on enter", context.ViewType().ToString());
}

void BaseView::OnExit(BaseContext& context) {
    DebugHelper::LogFormat("{0} on exit", context.ViewType().ToString());
}

void BaseView::OnPause(BaseContext& context) {
    DebugHelper::LogFormat("{0} on pause", context.ViewType().ToString());
}

void BaseView::OnResume(BaseContext& context) {
    DebugHelper::LogFormat("{0} on resume", context.ViewType().ToString());
}

void BaseView::DestroySelf() {
    scene().Destroy(gameObject());
}
