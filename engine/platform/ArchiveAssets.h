// Assets read from a zip archive laid out as an Android package: entries under "assets/".
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "engine/platform/AssetSource.h"

namespace engine {

// Entry "a/b.json" is the archive's "assets/a/b.json", as in an APK, so the same reader takes a
// package whole or an archive made of the assets folder alone (scripts/pack_assets.py). The
// archive's list of entries is read once; a stored entry (PNG, WAV: as aapt leaves them) is read
// straight from the archive's bytes and a compressed one inflated as it is read, so the archive
// is never held in memory. An archive that cannot be
// opened (missing, not a zip, cut short) answers every read with why, naming archive and entry.
class ArchiveAssets : public AssetSource {
public:
    static constexpr std::string_view kRoot = "assets/";

    explicit ArchiveAssets(std::string archive);
    ~ArchiveAssets() override;
    ArchiveAssets(const ArchiveAssets&) = delete;
    ArchiveAssets& operator=(const ArchiveAssets&) = delete;

    std::string Describe(std::string_view entry) const override;
    AssetText Read(const std::string& entry) const override;
    std::unique_ptr<AssetStream> Open(const std::string& entry, std::string& error) const override;
    bool Exists(const std::string& entry) const override;
    std::vector<std::string> List(const std::string& prefix) const override;
    std::optional<AssetStamp> Stamp(const std::string& entry) const override;

    // Why the archive cannot be read at all; empty when it can.
    const std::string& broken() const { return index_->broken; }

    // Where an entry's record sits in the archive's list (minizip's unz64_file_pos).
    struct Entry {
        std::uint64_t directoryOffset = 0;
        std::uint64_t fileNumber = 0;
        std::uint64_t size = 0;
        std::uint32_t crc = 0;
        bool stored = false;  // not compressed: read straight from the archive's bytes
    };
    // The entries under assets/, read once per archive file (its path, size and time) in a
    // process and shared by every source over it: the game, its audio and its renderer each
    // hold one.
    struct Index {
        std::map<std::string, Entry, std::less<>> entries;
        std::string broken;
    };
    struct File;

private:
    // Fails (with the message) when the entry cannot be read for any reason.
    const Entry* Find(const std::string& entry, std::string& error) const;
    // Where a stored entry's bytes begin in the archive (after its local header), found once.
    bool DataOffset(const std::string& entry, const Entry& e, std::uint64_t& offset,
                    std::string& error) const;

    std::shared_ptr<const Index> index_;
    std::shared_ptr<File> file_;  // the archive's bytes, for stored entries
    // The handle whole reads of compressed entries share; their streams open their own.
    void* zip_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::uint64_t, std::less<>> offsets_;
};

}  // namespace engine
