// The level table's owner: stores itself when created and loads the table on request.
#include "game/leveldata/TableManager.h"

#include "engine/core/Log.h"

engine::InstanceSlot<TableManager> TableManager::_instance;

TableManager* TableManager::Instance() {
    return _instance.Get();
}

void TableManager::Awake() {
    _instance.Store(*this);
}

void TableManager::Initialized() {
    LevelConfigTable = std::make_unique<::LevelConfigTable>();
    levelSet = LevelSet();
    // One bad row costs its own level only; the check below reports it.
    LevelConfigTable->InitTableInfo(scene().platform(), ::LevelConfigTable::BadRows::Skip);
    levelSet = LevelSet::Check(*LevelConfigTable, levelFiles, pieceShapes);
    // In every build: a shipped level that cannot be played must not go unnoticed.
    for (const std::string& fault : levelSet.faults())
        engine::PlatformLog(engine::LogSeverity::Warning, fault);
}
