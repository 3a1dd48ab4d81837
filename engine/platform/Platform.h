// What the engine and game expect of the device: screen, preferences, streaming assets.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/InputState.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/ToastBridge.h"

namespace engine {

// Unknown: not yet determined (what a recorded orientation starts as).
enum class ScreenOrientation { Unknown, Portrait, Landscape };

// The text of a streaming asset, or why it could not be read.
struct AssetText {
    bool ok = false;
    std::string text;
    std::string error;
};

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

    // Root of the shipped assets; locations are formed by appending to it.
    virtual std::string StreamingAssetsPath() const = 0;
    // Reads a streaming asset whole (on Android this goes through the package, not a file).
    virtual AssetText FetchStreamingAsset(const std::string& location) const = 0;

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

private:
    std::vector<std::string> openedUrls_;
    InputState input_;
    RecordingToastBridge recordedToasts_;
    RecordingAdSdk recordedAds_;
    std::unique_ptr<AdSdk> ads_;
};

}  // namespace engine
