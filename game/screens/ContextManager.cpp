// ContextManager: push and pop with the hooks in their fixed orders.
#include "game/screens/ContextManager.h"

#include "engine/core/GameObject.h"
#include "game/screens/BaseView.h"
#include "game/screens/UIManager.h"
#include "game/support/DebugHelper.h"

namespace {

// The screen object of a record and the behaviour on its root; both null when the screen
// cannot be had (no template: UIManager has said so) or its root carries no behaviour.
struct Screen {
    // Both are set or both are null, so callers test view alone before using object.
    engine::GameObject* object = nullptr;
    BaseView* view = nullptr;
};

Screen ScreenOf(const BaseContext& context) {
    UIManager* cache = Singleton<UIManager>::Instance();
    if (cache == nullptr) {
        DebugHelper::LogError("ContextManager: there is no UIManager to show screens");
        return {};
    }
    engine::GameObject* object = cache->GetSingleUI(context.ViewType());
    if (object == nullptr) return {};
    BaseView* view = object->GetComponent<BaseView>();
    if (view == nullptr) {
        DebugHelper::LogFormatError(
            "ContextManager: the screen \"{0}\" has no BaseView on its root",
            context.ViewType().Path);
        return {};
    }
    return {object, view};
}

}  // namespace

ContextManager::ContextManager() {
    // The stack starts with the loading screen. Without a UIManager at this point the record is
    // still pushed, but nothing is shown.
    Push(std::make_unique<LoadingWindowContext>());
}

void ContextManager::Push(std::unique_ptr<BaseContext> nextContext) {
    if (!_contextStack.empty()) {
        BaseContext& top = *_contextStack.top();
        if (const Screen s = ScreenOf(top); s.view != nullptr) {
            // The hook runs while the screen is still active.
            s.view->OnPause(top);
            s.object->SetActive(false);
        }
    }
    // The record goes on the stack even when its screen cannot be had, so Pop stays in step with
    // Push.
    _contextStack.push(std::move(nextContext));
    // nextContext is empty after the move, so the record is read from the stack.
    BaseContext& next = *_contextStack.top();
    if (const Screen s = ScreenOf(next); s.view != nullptr) {
        s.object->SetActive(true);
        s.view->OnEnter(next);
    }
}

void ContextManager::Pop() {
    if (!_contextStack.empty()) {
        // Taken out before the pop, which would destroy it, so that OnExit can still use it; by
        // then it is off the stack.
        std::unique_ptr<BaseContext> record = std::move(_contextStack.top());
        _contextStack.pop();
        if (const Screen s = ScreenOf(*record); s.view != nullptr) {
            s.view->OnExit(*record);
            s.object->SetActive(false);
        }
    }
    if (!_contextStack.empty()) {
        BaseContext& top = *_contextStack.top();
        if (const Screen s = ScreenOf(top); s.view != nullptr) {
            // The hook runs before the screen is active again, whereas Push activates first and
            // then calls OnEnter.
            s.view->OnResume(top);
            s.object->SetActive(true);
        }
    }
}

// The stack keeps ownership; the pointer is good only until that record is popped.
BaseContext* ContextManager::PeekOrNull() const {
    return _contextStack.empty() ? nullptr : _contextStack.top().get();
}
