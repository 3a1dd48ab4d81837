// The system's short messages shown over any screen (Android's toasts), and a stand-in that
// records and logs them where there is no system to show them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

enum class ToastDuration { Short, Long };

// Calls come from the main thread. An implementation hands each toast on in call order and
// keeps only the text it was given (Android: runOnUiThread with Toast.makeText(...).show()).
class ToastBridge {
public:
    // An opaque handle to the host activity the toasts belong to (Android: the player class's
    // static field "currentActivity"); 0 where there is none.
    using Activity = std::uintptr_t;

    virtual ~ToastBridge() = default;
    virtual Activity CurrentActivity() = 0;
    virtual void Show(Activity activity, std::string text, ToastDuration duration) = 0;
};

// Keeps what was shown, for tests and the runner's dumps, and logs each text once. The newest
// toast also stays readable (by count) for a card that shows it where there is no system toast.
class RecordingToastBridge : public ToastBridge {
public:
    struct Shown {
        std::string text;
        ToastDuration duration = ToastDuration::Short;
        bool operator==(const Shown&) const = default;
    };

    Activity CurrentActivity() override { return 1; }
    void Show(Activity, std::string text, ToastDuration duration) override {
        PlatformLog(LogSeverity::Info, "toast: " + text);
        std::lock_guard lock(mutex_);
        latest_ = {text, duration};
        ++count_;
        shown_.push_back({std::move(text), duration});
    }
    // Everything shown since the previous call, in order.
    std::vector<Shown> Take() {
        std::lock_guard lock(mutex_);
        std::vector<Shown> taken;
        taken.swap(shown_);
        return taken;
    }

    // How many toasts were shown in all, and the newest of them (Take leaves both alone).
    std::uint64_t shownCount() {
        std::lock_guard lock(mutex_);
        return count_;
    }
    Shown latest() {
        std::lock_guard lock(mutex_);
        return latest_;
    }

private:
    std::mutex mutex_;
    std::vector<Shown> shown_;
    Shown latest_;
    std::uint64_t count_ = 0;
};

}  // namespace engine
