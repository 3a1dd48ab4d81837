// Which source a location names, and what an entry's name may be.
#include "engine/platform/AssetSource.h"

#include <algorithm>
#include <filesystem>

#include "engine/platform/FolderAssets.h"
#ifdef PLUGBOARD_ARCHIVE_ASSETS
#include "engine/platform/ArchiveAssets.h"
#endif

namespace engine {
namespace {

#ifndef PLUGBOARD_ARCHIVE_ASSETS
// Stands for an archive this build cannot read (the web build has no zip reader).
class UnreadableAssets : public AssetSource {
public:
    UnreadableAssets(std::string location, std::string why)
        : AssetSource(std::move(location)), why_(std::move(why)) {}
    std::string Describe(std::string_view entry) const override {
        return location() + ": " + std::string(entry);
    }
    AssetText Read(const std::string& entry) const override {
        AssetText out;
        out.error = Describe(entry) + ": " + why_;
        return out;
    }
    std::unique_ptr<AssetStream> Open(const std::string& entry, std::string& error) const override {
        error = Describe(entry) + ": " + why_;
        return nullptr;
    }
    // These three answer as an empty source would; only Read and Open have a place to give the
    // reason.
    bool Exists(const std::string&) const override { return false; }
    std::vector<std::string> List(const std::string&) const override { return {}; }
    std::optional<AssetStamp> Stamp(const std::string&) const override { return std::nullopt; }

private:
    std::string why_;
};
#endif

bool LooksLikeArchive(const std::string& location) {
    std::error_code ec;
    const std::filesystem::path p(location);
    // Asked first, so a folder named "pack.zip" is still a folder. Any other existing path is
    // taken for an archive, whatever its ending; the ending decides only for a missing path, and
    // must be in lower case.
    if (std::filesystem::is_directory(p, ec)) return false;
    if (std::filesystem::exists(p, ec)) return true;
    const std::string ext = p.extension().string();
    return ext == ".zip" || ext == ".apk";
}

}  // namespace

bool IsAssetEntryName(std::string_view entry) {
    if (entry.empty() || entry.front() == '/' || entry.back() == '/') return false;
    std::size_t start = 0;
    // `<=` lets the loop see the part after the last "/". For "a/b" it takes 0 to 1, then 2 to 3,
    // and stops at start 4; `min` turns npos into the size at the last part. In "a//b" the middle
    // part is empty, so the name is refused.
    while (start <= entry.size()) {
        const std::size_t end = std::min(entry.find('/', start), entry.size());
        const std::string_view part = entry.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != part.npos)
            return false;
        start = end + 1;
    }
    return true;
}

bool AssetArchivesSupported() {
#ifdef PLUGBOARD_ARCHIVE_ASSETS
    return true;
#else
    return false;
#endif
}

std::unique_ptr<AssetSource> OpenAssets(const std::string& location) {
    // An empty location goes to FolderAssets without asking the file system. ArchiveAssets is
    // built even over a missing file: it keeps the reason and gives it at each read.
    if (!location.empty() && LooksLikeArchive(location)) {
#ifdef PLUGBOARD_ARCHIVE_ASSETS
        return std::make_unique<ArchiveAssets>(location);
#else
        return std::make_unique<UnreadableAssets>(
            location, "this build reads assets from a folder only, not from an archive");
#endif
    }
    return std::make_unique<FolderAssets>(location);
}

}  // namespace engine
