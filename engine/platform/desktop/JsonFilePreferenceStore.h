// The desktop preference store: every key in one JSON file, replaced atomically on each write.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/platform/PreferenceStore.h"

namespace engine {

// Keeps the values in memory and mirrors them to `<folder>/prefs.json`, laid out as
//   {"strings":{"key":"text",...},"floats":{"key":1.5,...}}
// A key lives in one of the two maps; setting it as the other kind moves it.
//
// Each write goes to `prefs.json.tmp` in the same folder, is flushed to disk, then renamed
// over `prefs.json` (and the folder flushed), so a crash leaves either the old file or the new
// one. A file that is not JSON of that shape is moved aside to
// `prefs.json.corrupt-YYYYMMDD-HHMMSS` (with a -N suffix if taken) and the store starts empty.
// Failures are logged, never thrown: the in-memory values stay usable for the run.
class JsonFilePreferenceStore : public PreferenceStore {
public:
    // Creates the folder if missing and loads the file if there is one.
    explicit JsonFilePreferenceStore(std::filesystem::path folder);

    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    float GetFloat(const std::string& key, float fallback = 0) const override;
    void SetFloat(const std::string& key, float value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;

    const std::filesystem::path& filePath() const { return file_; }

private:
    void Load();
    void MoveAside(const std::string& why);
    void Write();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::map<std::string, std::string> strings_;
    std::map<std::string, float> floats_;
    // Off when the existing file could be neither read nor moved aside: writing would
    // replace the only copy of the player's data.
    bool persist_ = true;
};

// Where the desktop game keeps its data: $XDG_DATA_HOME/plugboard, else
// $HOME/.local/share/plugboard, else "plugboard" under the working directory.
std::filesystem::path DefaultDataFolder();

}  // namespace engine
