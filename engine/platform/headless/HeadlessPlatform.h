// Deterministic platform for tests and the headless runner: settable screen, in-memory prefs.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/platform/headless/MemoryPreferenceStore.h"

namespace engine {

class HeadlessPlatform : public Platform {
public:
    // `assetsPath`: a folder or an archive (see OpenAssets).
    explicit HeadlessPlatform(const std::string& assetsPath = {}) { UseAssets(assetsPath); }

    int ScreenWidth() const override { return width_; }
    int ScreenHeight() const override { return height_; }
    ScreenOrientation Orientation() const override { return orientation_; }
    // Sets the size; the orientation follows it (portrait when height >= width).
    void SetScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
        orientation_ = h >= w ? ScreenOrientation::Portrait : ScreenOrientation::Landscape;
    }
    void SetOrientation(ScreenOrientation o) { orientation_ = o; }

    PreferenceStore& Preferences() override { return *prefs_; }
    // Swaps in another store (a file-backed one for the runner's --data-dir).
    void SetPreferences(std::unique_ptr<PreferenceStore> store) { prefs_ = std::move(store); }

    void SetStreamingAssetsPath(const std::string& p) { UseAssets(p); }

private:
    int width_ = 1080;
    int height_ = 1920;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    std::unique_ptr<PreferenceStore> prefs_ = std::make_unique<MemoryPreferenceStore>();
};

}  // namespace engine
