// WAV headers read and checked, clips converted whole by SDL, and streams of PCM or IMA ADPCM
// read from their file piece by piece.
#include "engine/platform/sdl/WavReader.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/audio/ImaAdpcm.h"
#include "engine/platform/sdl/AssetRWops.h"

namespace engine {
namespace {

Uint32 Le32(const Uint8* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<Uint32>(p[3]) << 24);
}
Uint16 Le16(const Uint8* p) {
    return static_cast<Uint16>(p[0] | (p[1] << 8));
}

// What a WAV file's header says, checked against the file itself.
struct WavLayout {
    Uint16 tag = 0, channels = 0, bits = 0, blockAlign = 0, blockFrames = 0;
    Uint32 rate = 0;
    Sint64 dataStart = 0, dataBytes = 0;
};

// Reads the header chunks of `file` (positioned at its start) and checks that the sound data it
// announces is all there and holds at least one whole sample frame. Empty `why`: usable.
WavLayout ReadWavLayout(SDL_RWops* file, std::string& why) {
    WavLayout w;
    const Sint64 size = SDL_RWsize(file);
    Uint8 head[12];
    if (size < 12 || SDL_RWread(file, head, 1, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        why = "not a RIFF WAVE file";
        return w;
    }
    bool format = false;
    Sint64 at = 12;
    while (true) {
        Uint8 chunk[8];
        if (at + 8 > size || SDL_RWseek(file, at, RW_SEEK_SET) < 0 ||
            SDL_RWread(file, chunk, 1, 8) != 8) {
            why = format ? "truncated: it ends before its sound data"
                         : "truncated: it ends before its format";
            return w;
        }
        const Sint64 chunkBytes = Le32(chunk + 4);
        const Sint64 body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            Uint8 fmt[16];
            if (chunkBytes < 16 || body + 16 > size || SDL_RWread(file, fmt, 1, 16) != 16) {
                why = "malformed: its format chunk is too short";
                return w;
            }
            w.tag = Le16(fmt);
            w.channels = Le16(fmt + 2);
            w.rate = Le32(fmt + 4);
            w.blockAlign = Le16(fmt + 12);
            w.bits = Le16(fmt + 14);
            Uint8 extra[4];
            if (chunkBytes >= 20 && body + 20 <= size && SDL_RWread(file, extra, 1, 4) == 4)
                w.blockFrames = Le16(extra + 2);
            if (w.channels == 0 || w.rate == 0 || w.blockAlign == 0) {
                why = "malformed: its format gives no channels, rate or sample size";
                return w;
            }
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) {
                why = "malformed: its sound data comes before its format";
                return w;
            }
            if (body + chunkBytes > size) {
                why = "truncated: its header announces " + std::to_string(chunkBytes) +
                      " bytes of sound, the file holds " + std::to_string(size - body);
                return w;
            }
            if (chunkBytes < w.blockAlign) {
                why =
                    "it holds no whole sample (" + std::to_string(chunkBytes) + " bytes of sound)";
                return w;
            }
            w.dataStart = body;
            w.dataBytes = chunkBytes;
            return w;
        }
        at = body + chunkBytes + (chunkBytes & 1);
    }
}

// Checks the WAV entry; empty: usable.
std::string CheckWav(const AssetSource& assets, const std::string& entry) {
    std::string error;
    SDL_RWops* file = OpenAssetRWops(assets, entry, error);
    if (file == nullptr) return error;
    std::string why;
    ReadWavLayout(file, why);
    SDL_RWclose(file);
    return why;
}

// A WAV's sample data read in pieces from its file: 16-bit PCM, or IMA ADPCM in whole blocks,
// each decoded when it is first needed. A PCM file shorter than its header says ends its round
// where it ends.
class FileStream : public SampleStream {
public:
    explicit FileStream(SDL_RWops* file) : file_(file) {}
    ~FileStream() override { SDL_RWclose(file_); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Reads from `w`'s data on; false with `why` set if the file cannot be positioned there.
    bool Start(const WavLayout& w, std::string& why) {
        channels_ = w.channels;
        dataStart_ = w.dataStart;
        if (w.tag == ima::kFormatTag) {
            blockBytes_ = w.blockAlign;
            blockFrames_ = w.blockFrames;
            frames_ = w.dataBytes / w.blockAlign * w.blockFrames;
            fileAt_ = -1;
        } else {
            // A trailing odd byte is no sample: the stream ends at the last whole frame.
            frames_ = w.dataBytes / w.blockAlign;
        }
        if (SDL_RWseek(file_, w.dataStart, RW_SEEK_SET) < 0) {
            why = SDL_GetError();
            return false;
        }
        return true;
    }

    int channels() const override { return channels_; }
    std::int64_t frames() const override { return frames_; }
    std::size_t Read(std::size_t want, const std::int16_t*& data) override {
        return blockBytes_ == 0 ? ReadPcm(want, data) : ReadBlock(want, data);
    }

private:
    std::size_t ReadPcm(std::size_t want, const std::int16_t*& data) {
        const auto channels = static_cast<std::size_t>(channels_);
        const Sint64 frameBytes = 2 * channels_;
        const std::size_t n =
            std::min<std::size_t>(want, static_cast<std::size_t>(frames_ - position_));
        if (fileAt_ != position_ &&
            SDL_RWseek(file_, dataStart_ + position_ * frameBytes, RW_SEEK_SET) < 0)
            return 0;
        samples_.resize(n * channels);
        const std::size_t got =
            SDL_RWread(file_, samples_.data(), static_cast<std::size_t>(frameBytes), n);
        position_ = got < n ? frames_ : position_ + static_cast<Sint64>(got);
        fileAt_ = got < n ? -1 : position_;
        data = samples_.data();
        return got;
    }

    std::size_t ReadBlock(std::size_t want, const std::int16_t*& data) {
        const auto channels = static_cast<std::size_t>(channels_);
        const Sint64 block = position_ / blockFrames_;
        if (block != decoded_) {
            decoded_ = -1;
            raw_.resize(static_cast<std::size_t>(blockBytes_));
            samples_.resize(static_cast<std::size_t>(blockFrames_) * channels);
            if (fileAt_ != block &&
                SDL_RWseek(file_, dataStart_ + block * blockBytes_, RW_SEEK_SET) < 0)
                return 0;
            fileAt_ = -1;
            if (SDL_RWread(file_, raw_.data(), raw_.size(), 1) != 1) return 0;
            fileAt_ = block + 1;
            ima::DecodeBlock(raw_.data(), channels_, blockFrames_, samples_.data());
            decoded_ = block;
        }
        const Sint64 offset = position_ - block * blockFrames_;
        const std::size_t n =
            std::min<std::size_t>(want, static_cast<std::size_t>(blockFrames_ - offset));
        data = samples_.data() + static_cast<std::size_t>(offset) * channels;
        position_ += static_cast<Sint64>(n);
        return n;
    }

    SDL_RWops* file_;
    Sint64 dataStart_ = 0;
    Sint64 frames_ = 0;  // in one round
    Sint64 fileAt_ = 0;  // PCM: the frame the file is positioned at; ADPCM: the block
    int channels_ = 1;
    int blockBytes_ = 0;  // ADPCM: bytes and frames of a block; 0: PCM
    int blockFrames_ = 0;
    Sint64 decoded_ = -1;  // ADPCM: the block in `samples_`
    std::vector<std::uint8_t> raw_;
    std::vector<std::int16_t> samples_;  // the piece read, or the block decoded
};

}  // namespace

std::unique_ptr<SampleStream> OpenWavStream(const AssetSource& assets, const std::string& entry,
                                            int rate, std::string& why) {
    SDL_RWops* file = OpenAssetRWops(assets, entry, why);
    if (file == nullptr) return nullptr;
    auto s = std::make_unique<FileStream>(file);
    const WavLayout w = ReadWavLayout(file, why);
    if (!why.empty()) return nullptr;
    if (w.channels > 2 || w.rate != static_cast<Uint32>(rate)) return nullptr;
    const bool pcm = w.tag == 1 && w.bits == 16 && w.blockAlign == 2 * w.channels;
    const bool adpcm = w.tag == ima::kFormatTag && w.bits == 4 && w.blockFrames > 0 &&
                       ima::BlockFrames(w.channels, w.blockAlign) == w.blockFrames &&
                       w.dataBytes % w.blockAlign == 0;
    // SDL's reader decodes the rest, and a last block cut short.
    if (!pcm && !adpcm) return nullptr;
    if (!s->Start(w, why)) return nullptr;
    return s;
}

std::shared_ptr<const PcmClip> LoadWav(const AssetSource& assets, const std::string& entry,
                                       int rate, std::string& why) {
    // SDL's reader takes a WAV cut short for a shorter sound; we refuse it, as the stream does.
    if (why = CheckWav(assets, entry); !why.empty()) return nullptr;
    SDL_RWops* file = OpenAssetRWops(assets, entry, why);
    if (file == nullptr) return nullptr;
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV_RW(file, 1, &wavFormat, &data, &bytes) == nullptr) {
        why = SDL_GetError();
        return nullptr;
    }
    const int channels = wavFormat.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                          static_cast<Uint8>(channels), rate) < 0) {
        why = SDL_GetError();
        SDL_FreeWAV(data);
        return nullptr;
    }
    std::vector<Uint8> work(static_cast<std::size_t>(bytes) *
                            static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    const int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
    // Whole frames only: a voice never reads past its last one.
    const std::size_t frameCount =
        static_cast<std::size_t>(outBytes) / 2 / static_cast<std::size_t>(channels);
    if (frameCount == 0) {
        why = "it holds no whole sample";
        return nullptr;
    }
    auto loaded = std::make_shared<PcmClip>();
    loaded->channels = channels;
    loaded->samples.resize(frameCount * static_cast<std::size_t>(channels));
    std::memcpy(loaded->samples.data(), work.data(), loaded->samples.size() * 2);
    return loaded;
}

}  // namespace engine
