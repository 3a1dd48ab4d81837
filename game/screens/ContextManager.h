// The screen stack: the top record is the screen on display; every change of screen is a push.
#pragma once

#include <memory>
#include <stack>

#include "game/screens/BaseContext.h"
#include "game/support/Singleton.h"

class ContextManager {
public:
    // Pauses and hides the screen on top, pushes the record, shows and enters its screen.
    void Push(std::unique_ptr<BaseContext> nextContext);
    // Exits and hides the screen on top, drops its record, resumes and shows the one below.
    void Pop();
    // The top record, or nullptr on an empty stack. Valid until the next Pop.
    BaseContext* PeekOrNull() const;
    std::size_t Depth() const { return _contextStack.size(); }

private:
    friend class Singleton<ContextManager>;
    // Starts the stack with the loading splash: UIManager must exist first.
    ContextManager();
    ~ContextManager() = default;

    std::stack<std::unique_ptr<BaseContext>> _contextStack;
};
