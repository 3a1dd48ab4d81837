// The scene component that owns the level table and loads it once at start-up.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "game/leveldata/LevelConfigTable.h"

class TableManager : public engine::Component {
public:
    // The live instance: the stored one, else the first live one in the active scene.
    static TableManager* Instance();

    // Creates an empty table, stores it, then loads it; load errors propagate.
    void Initialized();

    // The table; unset before Initialized. Set before loading so a failed load keeps the
    // rows read up to the fault.
    std::unique_ptr<::LevelConfigTable> LevelConfigTable;

protected:
    void Awake() override;

private:
    static engine::InstanceSlot<TableManager> _instance;
};
