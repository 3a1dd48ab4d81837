// Assets read as plain files under a folder (desktop, headless, and the web build's package).
#pragma once

#include "engine/platform/AssetSource.h"

namespace engine {

// Entry "a/b.json" is the file `<folder>/a/b.json`; with an empty folder, `a/b.json` from the
// working directory. The web build's packed files are such a folder in Emscripten's file system.
class FolderAssets : public AssetSource {
public:
    explicit FolderAssets(std::string folder);

    std::string Describe(std::string_view entry) const override;
    AssetText Read(const std::string& entry) const override;
    std::unique_ptr<AssetStream> Open(const std::string& entry, std::string& error) const override;
    bool Exists(const std::string& entry) const override;
    std::vector<std::string> List(const std::string& prefix) const override;
    std::optional<AssetStamp> Stamp(const std::string& entry) const override;

private:
    std::string PathOf(std::string_view entry) const;
};

}  // namespace engine
