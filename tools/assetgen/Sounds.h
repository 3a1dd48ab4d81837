// The game's sound effects and background tune, synthesised from each sound record's use.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

// One record of sounds.json.
struct SoundRecord {
    std::string use;
    std::string clip;
    double length = 0;
    bool loop = false;
};

// Reads sounds.json; throws std::runtime_error naming the file and the bad member.
std::vector<SoundRecord> LoadSoundRecords(const std::string& path);

inline constexpr double kMinimumTuneSeconds = 20.0;

// A one-shot effect of exactly `seconds`, starting and ending at silence. Unknown uses get a
// soft blip so a new record still has a sound to replace.
std::vector<float> SynthesizeEffect(const std::string& use, double seconds);

// The calm background tune: exactly `seconds` long (at least kMinimumTuneSeconds, or
// std::invalid_argument), a whole number of bars, and seamless when played on repeat.
std::vector<float> SynthesizeTune(double seconds);

// The samples for a record: the tune for a looping record, an effect otherwise.
std::vector<float> SynthesizeRecord(const SoundRecord& record);

}  // namespace assetgen
