// The desktop preference store: every key in one JSON file, replaced atomically on each save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/PreferenceStore.h"

namespace engine {

// A bigger file is not read at all: the game's own records take a few kilobytes, and reading
// a huge file would cost a phone its memory at every start.
inline constexpr std::uintmax_t kMaxPreferenceFileBytes = 1u << 20;
// Deeper nesting is never written by the game; reading stops there.
inline constexpr int kMaxPreferenceNesting = 64;

// Keeps the values in memory and mirrors them to `<folder>/prefs.json`, laid out as
//   {"strings":{"key":"text",...},"floats":{"key":1.5,...}}
// A key lives in one of the two maps; setting it as the other kind moves it.
//
// Each save goes to `prefs.json.tmp` in the same folder (whatever stale file or folder is
// there is replaced), is flushed to disk, then renamed over `prefs.json` (and the folder
// flushed), so a kill leaves either the old file or the new one. A batch saves once.
//
// Damage costs only what it touches. A file that is larger than kMaxPreferenceFileBytes, not
// JSON, or not an object is moved aside to `prefs.json.corrupt-YYYYMMDD-HHMMSS` (with a -N
// suffix if taken) and the store starts empty. A file with some unreadable values (a text that
// is not a string, a float that is not a number, a section of the wrong kind, a cut or
// too-deep tail) keeps every value that reads: the original is moved aside the same way and
// the readable values are saved back at once. Each case is one warning naming both paths.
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
    void BeginBatch() override;
    void EndBatch() override;
    std::string Location() const override { return file_.string(); }

    const std::filesystem::path& filePath() const { return file_; }

private:
    void Load();
    // Moves the file aside (or copies it when it cannot be moved); false when neither worked,
    // in which case nothing is saved this run. `outcome` ends the warning.
    bool MoveAside(const std::string& why, const std::string& outcome);
    // Saves now, or at the end of the open batch.
    void Changed();
    void Write();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::map<std::string, std::string> strings_;
    std::map<std::string, float> floats_;
    // Off when the existing file could be neither read nor moved aside: writing would
    // replace the only copy of the player's data.
    bool persist_ = true;
    int batchDepth_ = 0;
    bool dirty_ = false;
};

// What a preferences file's text holds: every value that reads, and what did not.
struct PreferenceFileContents {
    std::map<std::string, std::string> strings;
    std::map<std::string, float> floats;
    bool rootIsObject = false;  // false: nothing of the text can be used
    std::vector<std::string> droppedKeys;
    std::vector<std::string> problems;
};
PreferenceFileContents ReadPreferenceText(std::string_view text);
// The file's text for these values (NaN and infinities are left out: JSON has no form for them).
std::string PreferenceFileText(const std::map<std::string, std::string>& strings,
                               const std::map<std::string, float>& floats);

// Where a desktop app keeps its data in a folder named `name`: $XDG_DATA_HOME/<name>, else
// $HOME/.local/share/<name>, else <name> under the working directory.
std::filesystem::path DefaultDataFolder(const std::string& name);

}  // namespace engine
