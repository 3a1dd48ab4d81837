// The level table's owner: stores itself when created and loads the table on request.
#include "game/leveldata/TableManager.h"

engine::InstanceSlot<TableManager> TableManager::_instance;

TableManager* TableManager::Instance() {
    return _instance.Get();
}

void TableManager::Awake() {
    _instance.Store(*this);
}

void TableManager::Initialized() {
    LevelConfigTable = std::make_unique<::LevelConfigTable>();
    LevelConfigTable->InitTableInfo(scene().platform());
}
