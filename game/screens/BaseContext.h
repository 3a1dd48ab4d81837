// Screen records: which screen a push shows. A new record is made for every push.
#pragma once

#include "game/screens/UIType.h"

class BaseContext {
public:
    explicit BaseContext(const UIType& viewType) : viewType_(&viewType) {}
    virtual ~BaseContext() = default;

    const UIType& ViewType() const { return *viewType_; }
    void SetViewType(const UIType& viewType) { viewType_ = &viewType; }

private:
    const UIType* viewType_;  // one of UIType's shared identities, which live for the whole run
};

class LoadingWindowContext : public BaseContext {
public:
    LoadingWindowContext() : BaseContext(UIType::LoadingWindow) {}
};

class LevelViewContext : public BaseContext {
public:
    LevelViewContext() : BaseContext(UIType::LevelView) {}
};

class GameViewContext : public BaseContext {
public:
    GameViewContext() : BaseContext(UIType::GameView) {}
};
