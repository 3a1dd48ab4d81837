// The key-value preference store the game saves into: key -> text and key -> float.
#pragma once

#include <string>

namespace engine {

// Outside a batch every change is saved at once. Changes made inside a batch (BeginBatch ..
// EndBatch, or a PreferenceBatch in scope) reach storage together when the outermost batch
// ends, in one replacement: a device pays one durable write per save, not one per key, and a
// kill leaves either all of the batch or none of it. Batches nest. (On Android a batch maps to
// one SharedPreferences editor.)
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    // The stored text, or `fallback` when the key holds no text.
    virtual std::string GetString(const std::string& key,
                                  const std::string& fallback = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0) const = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;

    virtual void BeginBatch() = 0;
    // Ends the innermost batch; the outermost one saves what changed since it began.
    virtual void EndBatch() = 0;

    // Where the values live, for messages (a file path on desktop).
    virtual std::string Location() const = 0;
};

// Holds a batch open for its scope, so an early return or an exception still ends it.
class PreferenceBatch {
public:
    explicit PreferenceBatch(PreferenceStore& store) : store_(store) { store_.BeginBatch(); }
    ~PreferenceBatch() { store_.EndBatch(); }
    PreferenceBatch(const PreferenceBatch&) = delete;
    PreferenceBatch& operator=(const PreferenceBatch&) = delete;

private:
    PreferenceStore& store_;
};

}  // namespace engine
