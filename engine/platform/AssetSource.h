// Where the shipped files are read from: a folder, a zip archive laid out as an APK, the web
// package.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The bytes of an asset entry, or why it could not be read.
struct AssetText {
    bool ok = false;
    std::string text;
    std::string error;
};

// What changes when an entry does: for caches of what was made from it (decoded images).
struct AssetStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds (a folder) or the entry's CRC (an archive)
};

// One open entry, read in pieces: the music plays from it while it is read. Belongs to one
// thread at a time; independent of its source's other streams and reads.
class AssetStream {
public:
    virtual ~AssetStream() = default;
    // Reads up to `bytes` into `into`; fewer only at the end or on a failure (error() says).
    virtual std::size_t Read(void* into, std::size_t bytes) = 0;
    // Moves to `offset` from the start; false past the end or when the entry cannot be read.
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t Size() const = 0;
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

// Entries are named relative to the assets' root with "/" between folders
// ("tables/level_config.json"); a name that starts with "/" or climbs out with ".." is no entry.
// Every call is safe from any thread. Messages name the folder or archive and the entry.
class AssetSource {
public:
    virtual ~AssetSource() = default;

    // The folder or archive as it was given.
    const std::string& location() const { return location_; }
    // How messages name an entry: "<folder>/<entry>", or "<archive>: <entry>".
    virtual std::string Describe(std::string_view entry) const = 0;
    // The entry whole. Failing, the error names the entry (Describe) and what is wrong.
    virtual AssetText Read(const std::string& entry) const = 0;
    // The entry as a stream; nullptr with `error` set (naming the entry) when it cannot be.
    virtual std::unique_ptr<AssetStream> Open(const std::string& entry,
                                              std::string& error) const = 0;
    virtual bool Exists(const std::string& entry) const = 0;
    // The entries (files, not folders) whose names begin with `prefix`, sorted.
    virtual std::vector<std::string> List(const std::string& prefix) const = 0;
    // None when the entry does not exist.
    virtual std::optional<AssetStamp> Stamp(const std::string& entry) const = 0;

    // An error of this source about `entry` without the entry's name in front, for a message
    // that names it already.
    std::string Reason(std::string_view entry, const std::string& error) const {
        const std::string named = Describe(entry) + ": ";
        return error.starts_with(named) ? error.substr(named.size()) : error;
    }

protected:
    explicit AssetSource(std::string location) : location_(std::move(location)) {}

private:
    std::string location_;
};

// True when `entry` is a name an asset source answers to (see AssetSource).
bool IsAssetEntryName(std::string_view entry);

// Whether this build reads zip archives (the web build reads its package as a folder).
bool AssetArchivesSupported();

// The source at `location`, by what the path is: a folder, or a file, taken for a zip archive
// (as is a missing path ending in ".zip" or ".apk"). Never fails: what cannot be opened answers
// each read with the reason, naming the location and the entry, as a missing file would.
std::unique_ptr<AssetSource> OpenAssets(const std::string& location);

}  // namespace engine
