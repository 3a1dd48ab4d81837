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

// The screen's edges the system draws over (status bar, camera cut-out, gesture bar), in pixels.
struct SafeInsets {
    int top = 0, right = 0, bottom = 0, left = 0;
    bool operator==(const SafeInsets&) const = default;
    // For a screen of w x h: insets that leave no room across (or down) are dropped that way,
    // so a window shrunk below a simulated phone's bars still shows the game.
    SafeInsets For(int w, int h) const {
        SafeInsets s = *this;
        if (s.left < 0 || s.right < 0 || s.left + s.right >= w) s.left = s.right = 0;
        if (s.top < 0 || s.bottom < 0 || s.top + s.bottom >= h) s.top = s.bottom = 0;
        return s;
    }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Drawable size in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    virtual ScreenOrientation Orientation() const = 0;

    virtual PreferenceStore& Preferences() = 0;

    // What the system draws over; controls and pieces keep inside the rest while the backdrop
    // fills the whole screen. Set by the front end: --safe-area, the page's CSS, Android's insets.
    SafeInsets SafeAreaInsets() const { return safeArea_; }
    void SetSafeAreaInsets(SafeInsets insets) { safeArea_ = insets; }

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

    // The system's toasts. Without a system to show them (none set) they are recorded and
    // logged; SetToasts(nullptr) goes back to that.
    virtual ToastBridge& Toasts() { return toasts_ ? *toasts_ : recordedToasts_; }
    void SetToasts(std::unique_ptr<ToastBridge> bridge) { toasts_ = std::move(bridge); }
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
    SafeInsets safeArea_;
    InputState input_;
    RecordingToastBridge recordedToasts_;
    std::unique_ptr<ToastBridge> toasts_;
    RecordingAdSdk recordedAds_;
    std::unique_ptr<AdSdk> ads_;
};

}  // namespace engine
