// What the engine and game expect of the device: screen, preferences, streaming assets.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/InputState.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ToastBridge.h"

namespace engine {

// Unknown: not yet determined (what a recorded orientation starts as).
enum class ScreenOrientation { Unknown, Portrait, Landscape };

class Platform {
public:
    virtual ~Platform() = default;

    // Drawable size in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual ScreenOrientation Orientation() const = 0;

    virtual PreferenceStore& Preferences() = 0;

    // Touches and the mouse; the frame loop starts each frame of it before the components step.
    InputState& Input() { return input_; }

    // The shipped files: every read of one goes through here (a folder, an archive laid out as
    // an APK, the web package), by entry names relative to the assets' root. Valid while the
    // platform lives and until UseAssets replaces it.
    const AssetSource& Assets() const { return *assets_; }
    // The folder or archive the assets come from, as given (for messages).
    const std::string& StreamingAssetsPath() const { return assets_->location(); }
    // Reads the entry (e.g. "tables/level_config.json") whole; the error names the entry.
    AssetText FetchStreamingAsset(const std::string& entry) const { return assets_->Read(entry); }

    // Opens a web address in the system browser. Only http and https addresses are opened;
    // anything else is refused with a warning. Without a browser the address is only recorded.
    void OpenURL(const std::string& url) {
        if (!url.starts_with("https://") && !url.starts_with("http://")) {
            PlatformLog(LogSeverity::Warning,
                        "not opening \"" + url + "\": only http and https addresses are opened");
            return;
        }
        openedUrls_.push_back(url);
        OpenInBrowser(url);
    }
    // Every address handed to the browser, in order.
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    // The system's toasts. Without a system to show them they are recorded and logged.
    virtual ToastBridge& Toasts() { return recordedToasts_; }
    RecordingToastBridge& recordedToasts() { return recordedToasts_; }

    // The advertising SDK. Without one installed, requests are recorded and left unanswered.
    AdSdk& Ads() { return ads_ ? *ads_ : recordedAds_; }
    void SetAds(std::unique_ptr<AdSdk> sdk) { ads_ = std::move(sdk); }
    RecordingAdSdk& recordedAds() { return recordedAds_; }

protected:
    // Hands a checked address to the system browser; none here.
    virtual void OpenInBrowser(const std::string&) {}
    // The assets at `location` (see OpenAssets); the working directory's until set.
    void UseAssets(const std::string& location) { assets_ = OpenAssets(location); }

private:
    std::unique_ptr<AssetSource> assets_ = OpenAssets({});
    std::vector<std::string> openedUrls_;
    InputState input_;
    RecordingToastBridge recordedToasts_;
    RecordingAdSdk recordedAds_;
    std::unique_ptr<AdSdk> ads_;
};

}  // namespace engine
