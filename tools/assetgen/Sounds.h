// The game's sound effects and background tune, synthesised from each sound record's use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/AssetFiles.h"

namespace assetgen {

inline constexpr double kMinimumTuneSeconds = 20.0;

// A one-shot effect of exactly `seconds`, starting and ending at silence. Unknown uses get a
// soft blip so a new record still has a sound to replace.
std::vector<float> SynthesizeEffect(const std::string& use, double seconds);

// The calm background tune: exactly `seconds` long (at least kMinimumTuneSeconds, or
// std::invalid_argument), a whole number of bars, and seamless when played on repeat.
std::vector<float> SynthesizeTune(double seconds);

// The samples for a record: the tune for a looping record, an effect otherwise.
std::vector<float> SynthesizeRecord(const scene::SoundRecordData& record);

// The file for a record: the tune as IMA ADPCM (a quarter of the size; it is read as it plays,
// so it has no need to start at once), effects as 16-bit PCM for instant, exact starts.
std::vector<std::uint8_t> EncodeRecord(const scene::SoundRecordData& record);

}  // namespace assetgen
