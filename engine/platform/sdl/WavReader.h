// WAV files for the mixer through SDL's readers: a clip loaded whole, or a stream read as it
// plays, both checked against what their header announces.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/platform/AssetSource.h"

namespace engine {

// The entry loaded whole as 16-bit PCM at `rate` (one channel, or two for two or more);
// nullptr with `why` set when it cannot be: missing, not a WAV, malformed, cut shorter than its
// header says (SDL's reader would take that for a shorter sound), or without one whole sample.
std::shared_ptr<const PcmClip> LoadWav(const AssetSource& assets, const std::string& entry,
                                       int rate, std::string& why);

// The entry read as it plays: one or two channels at `rate`, 16-bit PCM or IMA ADPCM in whole
// blocks. A file that is not usable at all sets `why`; a usable one of another format gives
// nullptr with `why` empty (LoadWav takes it instead).
std::unique_ptr<SampleStream> OpenWavStream(const AssetSource& assets, const std::string& entry,
                                            int rate, std::string& why);

}  // namespace engine
