// A preference store that lives in memory only (tests, the headless runner without a data dir).
#pragma once

#include <map>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace engine {

class MemoryPreferenceStore : public PreferenceStore {
public:
    std::string GetString(const std::string& key, const std::string& fallback = "") const override {
        auto it = strings_.find(key);
        return it == strings_.end() ? fallback : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        floats_.erase(key);
        strings_[key] = value;
    }
    float GetFloat(const std::string& key, float fallback = 0) const override {
        auto it = floats_.find(key);
        return it == floats_.end() ? fallback : it->second;
    }
    void SetFloat(const std::string& key, float value) override {
        strings_.erase(key);
        floats_[key] = value;
    }
    bool HasKey(const std::string& key) const override {
        return strings_.count(key) != 0 || floats_.count(key) != 0;
    }
    void DeleteKey(const std::string& key) override {
        strings_.erase(key);
        floats_.erase(key);
    }
    const std::map<std::string, std::string>& strings() const { return strings_; }

private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
