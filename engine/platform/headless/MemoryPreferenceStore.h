// A preference store that lives in memory only (tests, the headless runner without a data dir).
#pragma once

#include <map>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace engine {

// Counts the saves a durable store would make (one per change outside a batch, one per
// outermost batch that changed something), so tests can see how often the game saves.
class MemoryPreferenceStore : public PreferenceStore {
public:
    std::string GetString(const std::string& key, const std::string& fallback = "") const override {
        auto it = strings_.find(key);
        return it == strings_.end() ? fallback : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        floats_.erase(key);
        strings_[key] = value;
        Changed();
    }
    float GetFloat(const std::string& key, float fallback = 0) const override {
        auto it = floats_.find(key);
        return it == floats_.end() ? fallback : it->second;
    }
    void SetFloat(const std::string& key, float value) override {
        strings_.erase(key);
        floats_[key] = value;
        Changed();
    }
    bool HasKey(const std::string& key) const override {
        return strings_.count(key) != 0 || floats_.count(key) != 0;
    }
    void DeleteKey(const std::string& key) override {
        strings_.erase(key);
        floats_.erase(key);
        Changed();
    }
    void BeginBatch() override { ++batchDepth_; }
    void EndBatch() override {
        if (batchDepth_ == 0) return;
        if (--batchDepth_ == 0 && dirty_) {
            dirty_ = false;
            ++saves_;
        }
    }
    std::string Location() const override { return "memory"; }

    const std::map<std::string, std::string>& strings() const { return strings_; }
    int saves() const { return saves_; }

private:
    void Changed() {
        if (batchDepth_ > 0) {
            dirty_ = true;
        } else {
            ++saves_;
        }
    }

    std::map<std::string, std::string> strings_;
    std::map<std::string, float> floats_;
    int batchDepth_ = 0;
    bool dirty_ = false;
    int saves_ = 0;
};

}  // namespace engine
